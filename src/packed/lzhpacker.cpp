// lzhpacker: not written yet.
