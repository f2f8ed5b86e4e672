// tve_scenes: not written yet.
