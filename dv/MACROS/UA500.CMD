# 500 hPa heights with the winds, no pauses.
EMAC
HGHT 500 & WIND 500
