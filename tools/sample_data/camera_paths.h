// The camera and position paths of every scene, in GL axes.
#pragma once

#include "output.h"

void write_camera_paths(const DataFolder& data);
