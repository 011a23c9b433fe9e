# Demonstration: plan-view products of the sample run, each saved as a
# picture in PRTFIL\ (PNG or BMP by the settings).  Run as "DEMO.".
EMAC
# The map area: centre 40N 100W, 45 degrees of latitude from south to north.
AREA 40 100 45
# 500 hPa heights, contour lines over the map.
HGHT 500
SAVS DEMOH500
# 850 hPa temperature filled with its colour bar, 500 hPa heights overlaid.
CTLN HGHT 500&TEMP 850 CTFC
SAVS DEMOT850
# 850 hPa temperature with the 500 hPa heights in the next colour.
TEMP 850&HGHT 500
SAVS DEMOOVLY
# Mean-sea-level pressure.
PMSL MSL
SAVS DEMOMSLP
