// The single meshes of the shared media and their placement in the scenes.
#pragma once

#include "output.h"

void write_single_meshes(const DataFolder& data);
