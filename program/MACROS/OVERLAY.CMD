# 500 hPa heights and temperature in one picture.  The groups of a line run
# from the last to the first, each one after the first drawn over it: the
# heights first, the temperature over them.  Called as "OVERLAY:" the
# picture goes over the one on the screen.
TEMP 500&HGHT 500
