// globaldata: not written yet.
