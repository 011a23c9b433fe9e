# Vorticity parts, the front zone and the trough-ridge vectors of the sample
# run, each saved as a picture in PRTFIL\.  Run as "VORTFRNT.".
EMAC
AREA 40 100 45
# 300 hPa shear vorticity of the wind.
SHRRVRT WIND 300
SAVS VFSHRRVRT
# 300 hPa curvature vorticity of the wind.
CRVRVRT WIND 300
SAVS VFCRVRVRT
# 850 hPa front zone of the wet-bulb potential temperature.
FNZN 850
SAVS VFFNZN
# 500 hPa trough and ridge axis vectors of the heights (the word works on
# the first two planes, so a wind is fetched first).
TRVC WIND 500
SAVS VFTRVC
