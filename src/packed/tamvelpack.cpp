// tamvelpack: not written yet.
