/*
 * Detects the widest vector level once and holds the level in force at or below it, starting at
 * the widest during static initialisation.
 */
#include "runtime/core/simd_level.h"

SimdLevel simd_level_of_machine() {
  static const SimdLevel widest = [] {
    // Needed because detection can run from a static initialiser, before the compiler's run time
    // has filled in the processor data.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? SimdLevel::avx2 : SimdLevel::sse2;
  }();
  return widest;
}

SimdLevel simd_level_set(SimdLevel level) {
  const SimdLevel widest = simd_level_of_machine();
  // Relies on the enumerators being declared from narrowest to widest.
  simd_level_in_force = level > widest ? widest : level;
  return simd_level_in_force;
}

std::vector<SimdLevel> simd_levels_of_machine() {
  std::vector<SimdLevel> levels = {SimdLevel::sse2};
  if (simd_level_of_machine() >= SimdLevel::avx2) levels.push_back(SimdLevel::avx2);
  return levels;
}

const char* simd_level_name(SimdLevel level) { return level == SimdLevel::avx2 ? "AVX2" : "SSE2"; }

namespace {
// The machine's widest from the start.
[[maybe_unused]] const SimdLevel chosen_at_start = simd_level_set(SimdLevel::avx2);
}  // namespace
