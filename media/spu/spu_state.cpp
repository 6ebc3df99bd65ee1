/*
 * Holds the sound processor's single state and sets its starting defaults.
 */
#include "media/spu/spu_state.h"

#include <cstring>

SpuState spu;

void spu_state_reset() {
  std::memset(&spu, 0, sizeof spu);
  spu.alloc = SPU_ALLOC_START;
  spu.main_left = spu.main_right = 0x7FFF;
  spu.cd_mix_on = true;
  spu.cd_volume_left = spu.cd_volume_right = 32767;
  spu.cd_matrix[0] = 128;
  spu.cd_matrix[1] = 0;
  spu.cd_matrix[2] = 128;
  spu.cd_matrix[3] = 0;
  spu.ring.rate = 37800;
  // With the block used up, the first whole sample step makes the mixer fetch one.
  for (SpuVoice& v : spu.voices) v.index = 28;
}

static const bool spu_defaults_set = (spu_state_reset(), true);
