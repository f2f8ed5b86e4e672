// tve_log: not written yet.
