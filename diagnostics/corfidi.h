#pragma once
// Corfidi vectors: the upwind-propagation vector of a mesoscale convective
// system, the mean wind of 850, 700, 500 and 300 hPa minus the 850 hPa wind
// (Corfidi, Merritt and Fritsch 1996).
namespace zv {

// mode 1 "CFDV": the vector, east-west in result and north-south in the
// plane after it (the caller counts the second plane); 2 "CFDVU": the
// east-west component; 3 "CFDVV": the north-south component.  At the
// current hour; LEVEL is as found.  9.9E31 where an input is missing.
// Status 0, 2 for another mode, or the status of a failed fetch (the result
// planes are 9.9E31 then).
int CALCCORFIDI(float* result, int nx, int ny, int mode);

}  // namespace zv
