# Call as "OVERLAY:" to draw every line over the previous one.
HGHT 500
TEMP 500
