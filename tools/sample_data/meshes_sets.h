// The mesh-set folders of the shared media, each with its "geox.list" and,
// where the set has one, its "textures.ini" naming every texture key.
#pragma once

#include <vector>

#include "output.h"
#include "shapes.h"

// The yard and the structures that stand in it or in the meadow: yard, cup,
// stair, baken.
void write_structure_sets(const DataFolder& data);
// The figures: killself, killkiller, killdead, giorl, burn.
void write_figure_sets(const DataFolder& data);
// The pond: waterleafs and dno.
void write_water_sets(const DataFolder& data);

// The lists of the sets that cameras fly past, as written, for the paths to
// keep clear of them where the scenes place them.
std::vector<ListEntry> yard_meshes();
std::vector<ListEntry> cup_meshes();
std::vector<ListEntry> stair_meshes();
std::vector<ListEntry> baken_meshes();
std::vector<ListEntry> killself_meshes();
std::vector<ListEntry> killkiller_meshes();
// The body set's bier is this tall: the fall puts the set 300 down at scale
// 5, so the body lands on the yard; killme stands the bier on the yard.
inline constexpr float body_rest = 60;
std::vector<ListEntry> killdead_meshes();
std::vector<ListEntry> giorl_meshes();  // swing, girl, tree, ground
