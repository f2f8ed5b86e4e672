// The mesh-set folders of the shared media, each with its "geox.list" and,
// where the set has one, its "textures.ini" naming every texture key.
#pragma once

#include "output.h"

// The yard and the structures that stand in it or in the meadow: yard, cup,
// stair, baken.
void write_structure_sets(const DataFolder& data);
// The figures: killself, killkiller, killdead, giorl, burn.
void write_figure_sets(const DataFolder& data);
// The pond: waterleafs and dno.
void write_water_sets(const DataFolder& data);
