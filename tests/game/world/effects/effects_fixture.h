// The bit system's small world with the effects' data seeded, and the random sequence that the
// effects draw from replayed on a copy of its state.
#pragma once

#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"
#include "tests/game/world/bits/bits_fixture.h"

class EffectWorld : public BitWorld {
 protected:
  void SetUp() override {
    BitWorld::SetUp();
    Redbook_InitialRand(RANDOM_LEVEL_SEED);
  }

  // The next values Redbook_Rnd gives for these ranges, the generator's state left as it was.
  static std::vector<s32> next_random(std::initializer_list<s32> ranges) {
    const s32 saved[3] = {RandomState[0], RandomState[1], RandomState[2]};
    std::vector<s32> out;
    for (s32 n : ranges) out.push_back(Redbook_Rnd(n));
    for (int i = 0; i < 3; ++i) RandomState[i] = saved[i];
    return out;
  }

  template <class T>
  static T* new_bit() {
    return static_cast<T*>(at::CBit_New(sizeof(T)));
  }
  static u32 free_bytes() { return Mem_GetFree(0) + Mem_GetFree(1); }
};
