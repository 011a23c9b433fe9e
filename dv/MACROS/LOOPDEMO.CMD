# A block between LOOP and ENDL runs without pauses; ENDL alone then waits
# for GO (except in automatic mode).
LOOP
TEMP 850
HGHT 500
ENDL
RELH 700
