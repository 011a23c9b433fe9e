// Level code to number.
#include "common/flplvl.h"

#include "common/missing.h"
#include "common/textutil.h"

namespace zv {

void FLPLVL(const Name4& level, float& value) {
  // Set first, so the early return leaves the missing value.
  value = RMISSD;
  auto cv = [](char ch) -> int { return cchsub_value(ch); };
  float sum = 0;
  const char c0 = level[0];
  if (c0 == ' ') sum = 0;
  else if (c0 >= '0' && c0 <= '9') sum = static_cast<float>(cv(c0) * 1000);
  else return;
  static const int mult[3] = {100, 10, 1};
  // Places are fixed and a blank shifts nothing: "85  " gives 8000 + 500 = 8500, not 85.
  for (int i = 1; i < 4; ++i)
    if (level[i] != ' ') sum += static_cast<float>(cv(level[i]) * mult[i - 1]);
  value = sum;
}

}  // namespace zv
