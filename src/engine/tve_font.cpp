// tve_font: not written yet.
