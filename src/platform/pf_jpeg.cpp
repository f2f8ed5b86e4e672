// pf_jpeg: not written yet.
