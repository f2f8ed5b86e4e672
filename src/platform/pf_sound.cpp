// pf_sound: not written yet.
