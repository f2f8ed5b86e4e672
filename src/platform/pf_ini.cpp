// pf_ini: not written yet.
