#pragma once
// Names in capitals only in a kit header: findings of the kit-names check.
namespace kit {
enum Planted : int {
  PLANTED_NONE = 0,
  kPlantedFine = 1,
};
inline constexpr int PLANTED_LIMIT = 8;
constexpr int kPlantedSide = 4;
}  // namespace kit
