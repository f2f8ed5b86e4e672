// tve_frame: not written yet.
