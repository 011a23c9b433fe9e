# Demonstration: plan-view products of the sample run, each saved as a
# picture in PRTFIL\ (PNG or BMP by the settings).  Run as "DEMO.".
EMAC
# The map area: centre 40N 100W, 45 degrees of latitude from south to north.
AREA 40 100 45
# 500 hPa heights, contour lines over the map.
HGHT 500
SAVS DEMOH500
# 850 hPa temperature filled with the temperature colours (blues below 0 C,
# green from 0 C, yellow to red above) and their key, the 500 hPa heights
# drawn over it as labelled lines in black (CTLN CLR1; the groups of a line
# run from the last to the first, and a contour mode word holds for the rest
# of the line, so the heights name their own).
CTLN HGHT 500 CLR1&TEMP 850 CTFC CFCTEMPC
SAVS DEMOT850
# 850 hPa temperature with the 500 hPa heights in the next colour.
TEMP 850&HGHT 500
SAVS DEMOOVLY
# Mean-sea-level pressure.
PMSL MSL
SAVS DEMOMSLP
