// mediadata: not written yet.
