// The bit system's data: CBit's table (the destructor the program binds, the base Move through
// its row) and the names of the six animations the level start looks up.
#include "game/world/bits/bits.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr const char* kAnimNames[BIT_ANIM_COUNT] = {"SHADOW", "SMOKE", "orbit", "ribbon", "smtile", "Buttons"};

void seed_bits() {
  CBit_vtable[0] = {0, 0, 0};
  CBit_vtable[1] = {0, 0, at::CBit_Destructor.address};
  CBit_vtable[2] = {0, 0, synthetic_code_address("CBit::Move")};
  for (u32 i = 0; i < BIT_ANIM_COUNT; ++i) Bit_AnimNames[i] = synthetic_string(kAnimNames[i]);
}

}  // namespace

GAME_IMAGE_SEED("bits", seed_bits);
