/*
 * Fetches a stored field and, when it is not stored under the name asked, looks for substitutes or
 * computes it. GETLVL tidies the name, reads through GETIT and ends in unit conversions chosen by
 * the name; PRES builds pressure or altimeter-setting planes. The two call each other: GETLVL
 * turns to PRES for a missing pressure, and PRES asks GETLVL for the surface pressure. The
 * exchange stops at level " SFC", where PRES with flag 0 reads through GETIT alone. PRES uses the
 * plane after the grid as work space, so the caller's buffer must hold both.
 */
#include "data/getlvl.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/lvltim.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/words.h"
#include "data/getit.h"
#include "data/reader_state.h"
#include "data/selection.h"
#include "data/stogrid.h"

namespace zv {

namespace {

using Name8 = Chars<8>;

bool is_digit_or_blank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

// Gathers the digits and skips everything else: " 850" gives 850, and a text without digits gives
// 0.
int read_number(std::string_view s) {
  int v = 0;
  for (char c : s)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

// Pressure from potential temperature and temperature: 1000 * (TEMP / THTA)^3.5, so 250 and 300
// give about 528. THTA is read into the first plane and TEMP into the second, then the result
// overwrites the first. When either read fails, its status goes back and g holds no pressure.
void poisson(float* g, int np, const Name4& level, std::int16_t hour, int& status) {
  float* t = g + np;
  GETIT(Name8("THTA"), g, level, hour, status);
  if (status != 0) return;
  GETIT(Name8("TEMP"), t, level, hour, status);
  if (status != 0) return;
  for (int k = 0; k < np; ++k) g[k] = 1000.0f * std::pow(t[k] / g[k], 3.5f);
}

}  // namespace

// The form of the level's text picks the method, except that ipflg 10 and 11 ask for an altimeter
// setting. The level is passed by reference, so every way out goes through done, which puts the
// caller's value back.
void PRES(float* g, int nx, int ny, Name4& level, std::int16_t hour, int ipflg, int& status) {
  if (g_trace) logline("pres start - IPFLG = " + std::to_string(ipflg));
  const Name4 keep = level;
  const int np = nx * ny;
  // 99 stands until a fetch or a result replaces it; a level that fits none of the forms below
  // returns it with g untouched.
  status = 99;
  auto done = [&] {
    level = keep;
    if (g_trace) logline("pres end");
  };
  if (ipflg == 10 || ipflg == 11) {
    if (level[0] == 'I') {
      poisson(g, np, level, hour, status);
      return done();
    }
    // GETLVL may rewrite its name and level arguments, so it is given local copies.
    Name8 pn("PRES");
    Name4 sfc(" SFC");
    GETLVL(pn, g, nx, ny, sfc, hour, status);
    if (status != 0) {
      poisson(g, np, level, hour, status);
      return done();
    }
    float* z = g + np;
    GETIT(Name8("HGHT"), z, Name4(" SFC"), hour, status);
    if (status != 0) return done();
    for (int k = 0; k < np; ++k) {
      // Values above 2000 are taken as pascals and brought to millibars; the same test recurs
      // wherever a stored pressure is used.
      const float ps = g[k] > 2000.0f ? g[k] * 0.01f : g[k];
      // Reduces surface pressure to sea level with a lapse of 6.5 degrees per 1000 m: 900 at 1000
      // m gives about 1014.7. Flag 11 then rescales so that 1013.25 becomes 29.921.
      const float a = ps * std::pow(1.0f - (z[k] / 1000.0f * 6.5f) / 288.15f, -5.2558527f);
      g[k] = ipflg == 10 ? a : a * 29.921f / 1013.25f;
    }
    status = 0;
    return done();
  }
  const char c0 = level[0], c3 = level[3];
  if (is_digit_or_blank(c0) && is_digit_or_blank(c3)) {
    if (!is_digit_or_blank(level[1]) || !is_digit_or_blank(level[2])) return done();
    float p = static_cast<float>(read_number(level.view()));
    // Unless ICRSST is 1, the end levels of the list are moved slightly: with 1000 first and 100
    // last, the planes hold 1000.02 and 99.99. The NLVL test keeps the index NLVL - 1 from going
    // below zero.
    if (SECTDEF.ICRSST != 1 && LVLTIM.NLVL >= 1) {
      if (level.view() == LVLTIM.LVL[LVLTIM.NLVL - 1].view()) p -= 0.01f;
      else if (level.view() == LVLTIM.LVL[0].view()) p += 0.02f;
    }
    if (p < 1.0e-15f) {
      logline("pres: ERROR - GOTO 120");
      return done();
    }
    for (int k = 0; k < np; ++k) g[k] = p;
    status = 0;
    return done();
  }
  double d = 0, sigma = 0;
  char kind = c0;
  if (c3 == 'M' || c3 == 'U') {
    for (int i = 0; i < 3; ++i)
      if (!is_digit_or_blank(level[i])) return done();
    double h = read_number(level.sub(1, 3));
    if (c3 == 'U') h /= 100.0;
    // Adding 3.75, half of 7.5, before the cut to int rounds h / 7.5 to the nearest whole: 30
    // gives 4 and 10 gives 1. The result is a drop from surface pressure, so the level goes on as
    // kind 'B'.
    d = static_cast<int>((h + 3.75) / 7.5);
    kind = 'B';
  } else if (c0 == 'S' || c0 == 'B') {
    // Blanks are refused here, unlike in the forms above. S950 gives sigma 0.95 and B030 gives d =
    // 30; with a surface pressure of 1000 they end as 950 and 970.
    for (int i = 1; i < 4; ++i)
      if (level[i] < '0' || level[i] > '9') return done();
    const int v = read_number(level.sub(2, 4));
    if (c0 == 'S') sigma = v * 0.001;
    else d = v;
  } else if (c3 == 'C') {
    // The sea-level fetches below leave the level asked for in force.
    const SelectionGuard level_asked(SelectionGuard::Level);
    float* z = g + np;
    GETIT(Name8("HGHT"), z, Name4(" SFC"), hour, status);
    if (status != 0) return done();
    GETIT(Name8("PRES"), g, Name4(" MSL"), hour, status);
    if (status != 0) {
      GETIT(Name8("EMSL"), g, Name4(" MSL"), hour, status);
      return done();
    }
    for (int k = 0; k < np; ++k) {
      const float pm = g[k] > 2000.0f ? g[k] * 0.01f : g[k];
      // Carries sea-level pressure up to the terrain height: the factor is 1 at z = 0, and 1013 at
      // 1000 m becomes about 898.
      g[k] = pm * std::pow((288.0f - 0.0065f * z[k]) / 288.0f, 5.256f);
    }
    status = 0;
    return done();
  } else {
    return done();
  }
  Name8 pn("PRES");
  Name4 sfc(" SFC");
  GETLVL(pn, g, nx, ny, sfc, hour, status);
  if (status != 0) {
    // Without a surface pressure, the level's own temperatures are tried; keep is the level as the
    // caller gave it.
    poisson(g, np, keep, hour, status);
    return done();
  }
  for (int k = 0; k < np; ++k) {
    const float ps = g[k] > 2000.0f ? g[k] * 0.01f : g[k];
    g[k] = kind == 'S' ? static_cast<float>(sigma * ps) : static_cast<float>(ps - d);
  }
  status = 0;
  done();
}

// Name and level are also results: the name comes back left-justified and perhaps respelled, and a
// precipitation field comes back at " SFC". Each successful path ends in post, which converts and
// then calls finish; failures go straight to finish, which hands back the level but leaves the
// values alone.
void GETLVL(Chars<8>& name, float* g, int nx, int ny, Name4& level, std::int16_t hour, int& status) {
  if (g_trace) logline("getlvl start " + name.str() + " " + std::to_string(hour));
  IPRCSUB = 0;
  status = 0;
  Name4 lvl = level;
  // Records the level asked for before precipitation is moved to " SFC"; the sea-level search
  // below tests it.
  GRIDHDR.LEVEL = level;
  const int np = nx * ny;
  name = ljust(trim(name.view()), 8);
  const std::string p3(name.view().substr(0, 3));
  const bool precip = p3 == Word("TPC") || p3 == Word("CPC") || p3 == Word("LPC") || p3 == Word("PWA");
  int unit = 0;
  if (precip) {
    lvl = " SFC";
    // The fourth letter picks a unit and is replaced by the stored spelling: TPCC is read as TPCP
    // and multiplied by 0.1, TPCI is read as TPCP and multiplied by 0.03937.
    if (name[3] == 'C') {
      unit = 1;
      name[3] = 'P';
    } else if (name[3] == 'I') {
      if (p3 == Word("PWA")) {
        unit = 0;
        name[3] = 'T';
      } else {
        unit = 2;
        name[3] = 'P';
      }
    }
  }
  auto finish = [&] {
    level = lvl;
    if (g_trace) logline("getlvl end " + std::to_string(status));
  };
  auto post = [&] {
    // The conversions depend on the name only: decided once per field, and
    // a field none of them touches is left as read.
    const std::string_view n4 = name.view().substr(0, 4);
    const bool pressure = n4 == Word("PRES") || n4 == Word("PMSL");
    // With ENSPRBLTY set, the rain and floor steps are both skipped; only the pressure scaling can
    // still apply.
    const bool ens = ENSPRBLTY;
    const bool rain = !ens && precip;
    const bool floor = !ens && !precip && (n4 == Word("MIXR") || n4 == Word("RELH") || n4 == Word("SPFH"));
    const bool inches = n4 == Word("PWAT") && ICLMSEL > 0;
    if (pressure)
      for (int k = 0; k < np; ++k)
        if (g[k] > 2000.0f) g[k] /= 100.0f;
    if (rain)
      for (int k = 0; k < np; ++k) {
        float& v = g[k];
        // Amounts up to 0.000999 become a tiny negative number and skip the scaling, so they stay
        // just below zero in every unit.
        if (v <= 0.000999f) v = -1.0e-6f;
        else {
          if (inches) v *= 25.4f;
          if (unit == 1) v *= 0.1f;
          else if (unit == 2) v *= 0.03937f;
          else if (unit == 4) v *= 25.4f;
        }
      }
    if (floor)
      for (int k = 0; k < np; ++k)
        if (g[k] <= 1.0e-5f) g[k] = 1.0e-5f;
    finish();
  };
  GETIT(name, g, lvl, hour, status);
  if (status == 0) return post();
  const Name8 copy = name;
  logline("getlvl: NOT FOUND IN \"GETIT\"...CONTINUING - " + copy.str());
  const std::string n4(name.view().substr(0, 4));
  if (n4 == Word("PRES") || n4 == Word("PMSL") || n4 == Word("ALTI") || n4 == Word("ALTM")) {
    logline("getlvl: SEARCH FOR PRES");
    static const char* subs[] = {"PRSR", "PRSE", "PRSS"};
    if (lvl.view() == " MSL")
      for (const char* s : subs) {
        status = 0;
        GETIT(Name8(s), g, Name4(" MSL"), hour, status);
        if (status == 0) return post();
      }
    if (n4 == Word("PMSL")) {
      // Sea-level pressure asked at another level (the surface words fetch
      // it at " SFC"): the stored record at " MSL" first, then the other
      // names of the same quantity there.  Nothing else stands in for it:
      // a pressure computed at the level asked for is another quantity.
      if (!(GRIDHDR.LEVEL.view() == " MSL")) {
        for (const char* s : {"PMSL", "PRES", "PRSR", "PRSE", "PRSS"}) {
          status = 0;
          GETIT(Name8(s), g, Name4(" MSL"), hour, status);
          if (status == 0) {
            // The name is changed to tell the caller which record was found; post scales PRES and
            // PMSL alike.
            if (std::string_view(s) == Word("PRES")) name = "PRES";
            return post();
          }
        }
      }
      logline("getlvl: NO SEA-LEVEL PRESSURE STORED AT  MSL");
      // The same code GETIT1 gives for a field that is not in the directory.
      status = 301;
      return finish();
    }
    const int flg = n4 == Word("ALTI") ? 10 : n4 == Word("ALTM") ? 11 : 0;
    Name4 l2 = lvl;
    PRES(g, nx, ny, l2, hour, flg, status);
    // The pressure of a sigma or boundary level is made from the surface
    // pressure: the grid's level is still the one asked for (S950, not SFC).
    GRIDHDR.LEVEL = lvl;
    if (status != 0) return finish();
    return post();
  }
  if (precip) {
    // Affects only the substitutes tried from here on: a name ending in T that the first read
    // found keeps unit 0.
    if (name[3] == 'T') unit = 4;
    logline("getlvl: DO THIS TRY FOR OLDER SHORT  PARAMETER PRECIP NAME " + copy.str());
    // The first hit wins, so for TPCP the order is TPC1 to TPC6, then TPCP1 to TPCP6 and TPCP12.
    // IPRCSUB = 1 records that a substitute was used.
    for (int i = 1; i <= 6; ++i) {
      Name8 t(std::string(copy.view().substr(0, 3)) + std::to_string(i));
      status = 0;
      GETIT(t, g, Name4(" SFC"), hour, status);
      if (status == 0) {
        IPRCSUB = 1;
        return post();
      }
    }
    logline("getlvl: DO THIS TRY FOR NEWER LONG PARAMETER PRECIP NAME " + std::string(copy.view().substr(0, 4)));
    for (const char* sfx : {"1", "2", "3", "4", "5", "6", "12"}) {
      Name8 t(std::string(copy.view().substr(0, 4)) + sfx);
      status = 0;
      GETIT(t, g, Name4(" SFC"), hour, status);
      if (status == 0) {
        IPRCSUB = 1;
        return post();
      }
    }
    // The precipitation names of GEMPAK grid files.
    const bool gem_ready = FILVER.LGEMFIL && FILVER.IGEMST[0] != 0;
    auto try_names = [&](std::initializer_list<const char*> names) {
      for (const char* t : names) {
        status = 0;
        GETIT(Name8(t), g, Name4(" SFC"), hour, status);
        if (status == 0) {
          IPRCSUB = 1;
          return true;
        }
      }
      return false;
    };
    if (gem_ready && p3 == Word("CPC")) {
      logline("getlvl: DO THIS TRY FOR GEMPAK SHORT  PARAMETER PRECIP NAME");
      if (try_names({"C03M", "C06M", "C12M"})) return post();
    } else if (gem_ready && copy.view().substr(0, 3) == WordStart("TPC")) {
      logline("getlvl: DO THIS TRY FOR GEMPAK SHORT  PARAMETER PRECIP NAME");
      if (try_names({"P03M", "P06M", "P12M"})) return post();
      logline("getlvl: DO THIS TRY FOR GEMPAK LONG  PARAMETER PRECIP NAME");
      if (try_names({"APCP03", "APCP06", "APCP12"})) return post();
    }
  }
  if (n4 == Word("CINH") || name.view() == Word("CIN     ") || n4 == Word("CINS")) {
    // Convective inhibition is looked for under its three spellings at " SFC", whatever level was
    // asked; the level handed back is still the caller's.
    for (const char* c : {"CINH", "CIN", "CINS"}) {
      status = 0;
      GETIT(Name8(c), g, Name4(" SFC"), hour, status);
      if (status == 0) return post();
    }
  }
  // Reached when nothing was found: status is that of the last read tried.
  finish();
}

}  // namespace zv
