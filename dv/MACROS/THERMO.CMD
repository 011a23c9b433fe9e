# Thermodynamic fields of the sample run, each saved as a picture in
# PRTFIL\.  Run as "THERMO.".
EMAC
AREA 40 100 45
# 850 hPa equivalent potential temperature, filled with its colour bar.
THTE 850 CTFC
SAVS THERMOTHTE
# 850 hPa dew point.
DWPT 850
SAVS THERMODWPT
# 700 hPa mixing ratio.
MIXR 700
SAVS THERMOMIXR
# 500 hPa potential temperature.
THTA 500
SAVS THERMOTHTA
# Surface wet-bulb temperature (Celsius).
WBTC SFC
SAVS THERMOWBTC
# Height of the wet-bulb-zero level above ground.
HWBZ
SAVS THERMOHWBZ
# 500 hPa air density.
DENS 500
SAVS THERMODENS
# 700 hPa condensation pressure.
CNPR 700
SAVS THERMOCNPR
