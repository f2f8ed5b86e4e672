// tve_views: not written yet.
