#pragma once
// Points, directions and distances on the earth: destination points,
// great-circle distance and heading, distance grids, vector components along
// a direction, pole positions of numbered grids, longitude folding and the
// conversion of degrees to and from text with a hemisphere letter.
// Longitudes are east-positive in the great-circle routines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

void GCIRCLE(float lat1, float lon1, float azim, float dist, float& lat2, float& lon2);
// heading 0..360 and 1.5 times the great-circle distance (m)
void GCDISTHEAD(float lat1, float lon1, float lat2, float lon2, float& head, float& dist);
void HDIST(const float* alat, const float* alon, int nc, int nr, float plat, float plon,
           float* dist);
void CALC_REFDIR(float x, float y, float& dir);
void PT_DIR(float x, float y, float refdir, float& comp);
void GETPOLE(int igrid, float& polei, float& polej);
void CALGRIDINT(const float* dist, float* dx2, float* dy2, int nc, int nr);
void ADJLON(float lonin, float& lonout);
void LONGLIM(float lonin, float& lonout);
// kind 5 latitude, 6 longitude, negative: no letter; conv 1 or 2
void RL2DEG(float value, std::int16_t kind, int conv, std::string& text, char& letter);
void DEG2RL(std::int16_t kind, std::string_view text, char& letter, int conv, float& value,
            char& err);
// Reads n values (n = 2, 3 or 4) from blank-separated words.  Without any
// hemisphere letter each word is a plain number.  With letters, a word
// ending in N/S is a latitude (value 1, a second one value 3), one ending in
// E/W a longitude (value 2, then 4), a plain number the third value (n = 3
// only); longitudes are west-positive like the map's, so "100W" reads as
// 100.  flag '0' read, '1' not ("ERROR:  INPUT DATA HAS INCORRECT FORMAT "
// in the run log unless there were too few words).  vals gets n entries;
// values not read keep what the caller put there.
void IN2RL(std::string_view text, int n, std::vector<float>& vals, char& flag);

// Family members without callers.
void W3CALCGRTCIRCL(float lat1, float lon1, float lat2, float lon2, float& dist, float& course);
void CLY2LL(float lat1, float lon1, float azim, float dist, float& lat2, float& lon2);
double CSABVA(double a, double x);
double SNABVA(double a, double x);
double LNABVA(double a, double x);
double XPABVA(double a, double x);
double ATNABV(double a, double x, double y);

}  // namespace zv
