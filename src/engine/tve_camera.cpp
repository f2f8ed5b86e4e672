// tve_camera: not written yet.
