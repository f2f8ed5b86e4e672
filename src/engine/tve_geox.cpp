// tve_geox: not written yet.
