// tve_spline: not written yet.
