#pragma once
// Gaussian weighted smoother of the keywords "GWFS" and "GWFV".
//
// N is the wavelength, in grid lengths, of the wave the filter damps to
// about 1/e (a wave along both axes; one along a single axis keeps about
// e^(-1/2)).  Filter length L = max(N, 2), sigma = L / (pi sqrt 2), window
// half-width KH = trunc(2 sigma + 0.5) in 1..29; weights
// exp(-(a^2 + b^2) / sigma^2) / (pi sigma^2) with the centre weight set so
// that the full window adds up to 1.  Each point becomes the weighted mean
// over the window points inside the grid; missing points (1.0E25 or more)
// take no part in a mean and a missing centre stays missing.
#include <span>
#include <vector>

namespace zv {

struct GwfsWeights {
  int kh = 1;
  double sigma = 0.0;
  std::vector<double> h;  // h[d], d = 0..kh: the one-axis factor of the weights
  double centre = 0.0;    // the full centre weight W(0, 0)
  // W(a, b) for offsets 0..kh (a or b above kh: 0).
  double weight(int a, int b) const;
};

GwfsWeights gwfs_weights(int n);

// Smooths g (nx by ny, x fastest) in place.  Status 0; 1 when the grid is
// smaller than nx * ny (nothing changed).
int GWFS(std::span<float> g, int n, int nx, int ny);

}  // namespace zv
