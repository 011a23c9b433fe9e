// A header of a layer above the converters.
#pragma once
struct ZvtestSession {
  int n = 0;
};
