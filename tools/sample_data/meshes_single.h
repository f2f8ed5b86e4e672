// The single meshes of the shared media. The camera paths keep clear of them
// where the scenes place them.
#pragma once

#include "mesh.h"
#include "output.h"

Mesh plane_mesh();
Mesh sphere_mesh();
Mesh grass_mesh();
Mesh tree_mesh();
Mesh season_frame_mesh();
Mesh season_pane_mesh();
Mesh sign_mesh();
Mesh dead_mesh();

void write_single_meshes(const DataFolder& data);
