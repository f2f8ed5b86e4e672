// tve_engine: not written yet.
