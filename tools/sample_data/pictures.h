// The procedural pictures of the data set, one function per look. Functions
// taking an `alpha` image fill it with the matching alpha picture (white =
// alpha 1), as the texture lists pair a colour file with an alpha file.
#pragma once

#include "font.h"
#include "image.h"

Image resized(const Image& img, int w, int h);
float smoothstep(float e0, float e1, float x);

// Start-up and frame overlays.
Image title_picture(Font& bold, Font& plain);
Image loader_picture(Font& bold);
Image vignette(Image& alpha);
Image film_grain(Image& alpha);

// The meadow and the skies.
Image sky();
Image dark_sky();  // the black-and-white meadows' sky
Image flat_sky();
Image meadow_ground(bool bw);
Image grass_tuft(bool bw, Image& alpha);
// Left half bark, right half a crown whose alpha is high inside the leaves.
Image tree_atlas(bool bw, uint32_t seed, Image& alpha);

// Leaves: alpha is dark inside the leaf and white around it.
Image leaf(int kind, Image& alpha);
Image leaf_shadow(Image& alpha);
Image water_surface();
// Clear between the bright ridges, so that the pond's bottom shows through.
Image water_surface_alpha();

// Glows and decals.
Image atom_sprite(Image& alpha);
Image light_sphere();
Image big_shadow(Image& alpha);
Image prepare_sign(Font& bold, Image& alpha);
Image flames(Image& alpha);

// Surfaces of the mesh sets.
Image noisy(Color a, Color b, int cells, uint32_t seed, int size = 256);
Image bricks(Color brick, Color mortar, int rows, uint32_t seed);
Image planks(Color wood, int boards, uint32_t seed);
Image stripes(Color a, Color b, int count, uint32_t seed);
Image cloth(Color a, Color b, uint32_t seed);
