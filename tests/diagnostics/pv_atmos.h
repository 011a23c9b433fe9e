#pragma once
// Closed-form atmospheres of the potential-vorticity tests.
//
// Uniform stratification: an isothermal 250 K atmosphere, potential
// temperature th0(p) = 250 (1000 / p)^kappa.
//
// A baroclinic atmosphere in thermal-wind balance on an f-plane: sloping
// isentropes th = th0(p) - B y and the westerly u = U0 - (cp B / f)
// (p / 1000)^kappa - c y (thermal wind f du/dp = (R / p) dT/dy, plus a
// barotropic shear of vorticity c), v = 0.  Its potential vorticity by the
// textbook form -g [(zeta + f) dth/dp - dv/dp dth/dx + du/dp dth/dy]
// (Bluestein 1993; Hoskins, McIntyre and Robertson 1985, QJRMS 111) is
// -g [(f + c) dth0/dp - B du/dp], the same at every point of a pressure
// level; the shear term is negative, about a fifth of the whole.
#include <cmath>
#include <string>

namespace zvtest::pvatmos {

inline constexpr double KAPPA = 0.2857143, CP = 1004.5;

inline double theta0(double p) { return 250.0 * std::pow(1000.0 / p, KAPPA); }

// The pressure of a level code; NaN (not stored) for a blank code.
inline double pressure(const std::string& level) {
  return level.find_first_not_of(' ') == std::string::npos ? std::nan("") : std::stod(level);
}

struct Baroclinic {
  double B = 3.0E-5, U0 = 300.0, c = 2.0E-5, f = 1.0E-4;
  double theta(double p, double y) const { return theta0(p) - B * y; }
  double u(double p, double y) const { return U0 - CP * B / f * std::pow(p / 1000.0, KAPPA) - c * y; }
  // The shear term -g (-B) du/dp and the whole, in PVU at p hPa.
  double shear_term(double p_hpa, double g) const {
    const double du_dp = -CP * B / f * KAPPA / (100.0 * p_hpa) * std::pow(p_hpa / 1000.0, KAPPA);
    return -g * du_dp * -B * 1.0E6;
  }
  double pv(double p_hpa, double g) const {
    const double dth_dp = -KAPPA * theta0(p_hpa) / (100.0 * p_hpa);
    return -g * (f + c) * dth_dp * 1.0E6 + shear_term(p_hpa, g);
  }
};

}  // namespace zvtest::pvatmos
