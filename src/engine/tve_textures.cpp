// tve_textures: not written yet.
