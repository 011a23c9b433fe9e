# Stability and convective parameters of the convective sample run, each
# saved as a picture in PRTFIL\.  Open 26121200.CNV and run as "STABLTY.".
EMAC
# Positive buoyant energy (CAPE) of the parcel, filled with the CAPE colours.
CPOS CTFC CFCCAPE
SAVS STABCPOS
# Negative buoyant energy (convective inhibition).
CNEG
SAVS STABCNEG
# Lifted index of the surface parcel at 500 hPa.
SLYR SFC 500 LIFT
SAVS STABLIFT
# K index.
KINX
SAVS STABKINX
# Pressure of the lifting condensation level.
PLCL
SAVS STABPLCL
# Precipitable water (mm).
PWATT
SAVS STABPWATT
# Significant-tornado parameter.
STP
SAVS STABSTP
# Lid strength index.
INVLSI
SAVS STABINVLSI
# Pressure of the lid: the level of highest wet-bulb potential temperature
# among the levels where it rises with height.
LIDS
SAVS STABLIDS
# Base of the lowest moist layer where theta-e falls with height (weak
# moist absolutely unstable layer).
WKMAUL
SAVS STABWKMAUL
# Temperature lapse rate from 850 to 500 hPa (K/km).
LAPSP 850-500
SAVS STABLAPSP
# Probability that a mesoscale convective system is maintained (%).
MCSPROB
SAVS STABMCSPROB
# Squared Brunt-Vaisala frequency of the 700-500 hPa layer.
SLYR 700 500 BVFS
SAVS STABBVFS
# Storm-relative helicity of the right-moving storm (m2/s2), layer 0-3 km
# (the layer flag after the word: items are taken from the right).
SHER 03KM
SAVS STABSHER03
# Right-moving storm motion (arrows, m/s), layer 0-6 km.
RMSS
SAVS STABRMSS
# Bulk shear (m/s), layer 0-6 km.
BLKS
SAVS STABBLKS
# Absolute shear components (arrows, m/s), layer 0-3 km.
SHRVCT03
SAVS STABSHRVCT03
# Bulk Richardson number of the surface parcel, shear layer 0-6 km.
BRCH
SAVS STABBRCH
