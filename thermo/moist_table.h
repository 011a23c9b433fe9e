#pragma once
// The saturated adiabat of the grid column kernels.  TSA finds the
// temperature on a saturated adiabat by twelve halvings, each with a
// saturation vapour pressure; a grid of a million columns calls it hundreds
// of millions of times.  Inside a MoistTableScope, TSA takes the root of its
// equation from a table (saturated potential temperature by ln pressure,
// interpolated, built once) and replays the twelve halvings against it: a step
// whose test temperature lies farther from the tabulated root than the
// table's error has its sign known without evaluating the equation; the
// others (and every point outside the table) evaluate it as TSA does.  Where
// the root lies below the halvings' range (the thin cold air aloft) every
// step goes down, and the table answers the lowest end at once (the roots
// there are tabulated as well, so a lookup beside them interpolates).  The
// answer is therefore the halvings' own answer, bit for bit, at a fraction
// of the cost.
//
// The scope is per thread: the point displays, diagram backgrounds and
// classic indices, which never open one, run TSA as it is.

#include <cstddef>

namespace zv {

// True while a MoistTableScope is open on this thread.
bool moist_table_active();

// TSA(os, p) through the table (the same value).
float tsa_table(float os, float p);
// Inside a MoistTableScope: TSA(os, p) within 0.035 K (the table's root of
// the halvings' equation, Celsius), for a comparison that needs TSA's own
// answer only when it lies near; NaN outside a scope and where the table
// does not answer.
float tsa_near(float os, float p);
// The same with lp = std::log(p) taken by the caller.
float tsa_near(float os, float p, float lp);
// Inside a MoistTableScope: at least tsa_near(os, p) for every p from plo
// to phi (the parcel is warmest at the highest pressure), where the table
// answers at every such p; NaN otherwise.  lphi = std::log(phi).
float tsa_near_highest(float os, float plo, float phi, float lphi);
// TSA(os, p), or NaN with colder set where, inside a MoistTableScope, the
// table's near value lies more than 0.1 K below te (so TSA's answer is
// below te too).
float tsa_unless_colder(float os, float p, float te, bool& colder);
// TSA(os, p) by its twelve halvings, whatever the scope.
float tsa_halvings(float os, float p);

// One saturated adiabat os for the many lookups of a grid column: what
// depends on the adiabat alone is found once.  Each answer is the free
// function's of the same name (tsa_near, TSA, tsa_unless_colder,
// tsa_near_highest), bit for bit; inside a MoistTableScope when made, TSA's
// halvings otherwise.
class MoistAdiabat {
 public:
  explicit MoistAdiabat(float os);
  float near(float p, float lp) const;
  float tsa(float p) const;
  float tsa_unless_colder(float p, float te, bool& colder) const;
  float near_highest(float plo, float phi, float lphi) const;

 private:
  float os_;
  bool active_;
  bool rows_ = false;  // a lies inside the table
  float a_ = 0.0f, half_u_ = 0.0f, half_uu_ = 0.0f;
  std::size_t k0_ = 0, k1_ = 0, k2_ = 0;
  int clean_ = -1;
};

class MoistTableScope {
 public:
  MoistTableScope();
  ~MoistTableScope();
  MoistTableScope(const MoistTableScope&) = delete;
  MoistTableScope& operator=(const MoistTableScope&) = delete;

 private:
  bool was_;
};

}  // namespace zv
