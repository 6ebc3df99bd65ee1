// The widest vector instructions the hot loops of the decoders use. SSE2 is every build's
// baseline; AVX2 is taken when the processor and the system (which must save its registers)
// offer it. Each wider path gives exactly the baseline's results; tests lower the level to run
// every path the machine has.
#pragma once

#include <vector>

#include "runtime/core/types.h"

enum class SimdLevel : u8 { sse2, avx2 };

// Functions written for AVX2, called only when simd_level() allows it.
#define ZEPT_AVX2 __attribute__((target("avx2")))

// The level in force: the machine's widest, unless lowered.
inline SimdLevel simd_level_in_force = SimdLevel::sse2;
inline bool simd_avx2() { return simd_level_in_force == SimdLevel::avx2; }

// The widest level this machine runs.
SimdLevel simd_level_of_machine();
// From now on `level`, or the machine's widest when that is lower; gives the level now in
// force.
SimdLevel simd_level_set(SimdLevel level);
// Every level this machine runs, the baseline first.
std::vector<SimdLevel> simd_levels_of_machine();
const char* simd_level_name(SimdLevel level);
