// tve_globals: not written yet.
