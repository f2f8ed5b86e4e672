// globalscenes: not written yet.
