// demo_start: not written yet.
