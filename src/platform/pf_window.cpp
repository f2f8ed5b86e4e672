// pf_window: not written yet.
