// pf_bmp: not written yet.
