// Every medium the scenes share, loaded once at start-up: the texture table,
// the film-grain offsets, the single meshes, the mesh sets and the water leaves'
// centres.
#pragma once

#include <array>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_textures.h"

extern TTextureTable texture_table;
extern std::array<TVector3, 1000> noise_offsets;

extern TGeoxData mesh_leafsmall;
extern TGeoxData mesh_plane;
extern TGeoxData mesh_sphere;
extern TGeoxScene meshset_seasonwindow;
extern TGeoxData mesh_seasoncut;
extern TGeoxScene meshset_waterleafs;
extern TGeoxScene meshset_waterleafs_live;  // rewritten by the water scenes every frame
extern std::array<TVector3, 100> waterleaf_centers;
extern TGeoxScene meshset_killself;
extern TGeoxScene meshset_yard;
extern TGeoxScene meshset_dno;
extern TGeoxData mesh_grass;
extern TGeoxData mesh_tree;
extern TGeoxScene meshset_stair;
extern TGeoxScene meshset_baken;
extern TGeoxScene meshset_cup;
extern TGeoxScene meshset_killkiller;
extern TGeoxScene meshset_killdead;
extern TGeoxScene meshset_giorl;
extern TGeoxData mesh_dead;
extern TGeoxData mesh_sign;
extern TGeoxScene meshset_burn;

void globaldata_load();
void globaldata_free();
// The load's draws from the shared random sequence (its first step, the
// film-grain offsets), on the CPU only.
void globaldata_load_draws();
