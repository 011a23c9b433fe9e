#pragma once
// Routines that work on a whole sounding or on one lifted parcel, and the
// small wind conversions they share.
namespace zv {

// Wind direction (degrees, the direction the wind blows from) and speed from
// the components u (towards the east) and v (towards the north):
// dir = atan2(u, v) * 57.295776 + 180, spd = sqrt(u^2 + v^2).  A northerly
// wind (0, -10) gives 360 and 10; a calm gives 180 and 0.  Single precision,
// as the display and sounding routines use it.
void DDFF(float u, float v, float& dir, float& spd);

}  // namespace zv
