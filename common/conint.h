#pragma once
// CONINT: bounds of the contoured and displayed values (presets unbounded).
namespace zv {

struct ConIntBlock {
  float VMN = -9.0E31f;
  float VMX = 9.0E31f;
};

inline ConIntBlock CONINT;

}  // namespace zv
