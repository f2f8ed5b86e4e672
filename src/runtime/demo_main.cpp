// demo_main: not written yet.
