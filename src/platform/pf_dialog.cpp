// pf_dialog: not written yet.
