// The sound module's data: the sound table, the volume levels, and the synthetic game's banks.
//
// Sounds 0-4 name what the tests play: 0 program 0 tone 0 at base volume 100; 1 program 0 tone
// 1 at 400; 2 program 1 with tones 0 and 1; 3 a held sound of program 1 tone 0; 4 the level
// bank's program 0 tone 0 at note 72. The rest cycle through the main bank's four tones.
#include <string>

#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_image.h"
#include "tools/make_vab/vab_writer.h"

namespace {

constexpr u32 entry_word(u32 program, u32 tones, bool level_bank = false, bool held = false) {
  return tones | program << 16 | (level_bank ? SFX_LEVEL_BANK : 0) | (held ? SFX_HELD : 0);
}

void seed_sound() {
  SfxTable[0] = {entry_word(0, 0x1), 100};
  SfxTable[1] = {entry_word(0, 0x2), 400};
  SfxTable[2] = {entry_word(1, 0x3), 100};
  SfxTable[3] = {entry_word(1, 0x1, false, true), 100};
  SfxTable[4] = {entry_word(0, 0x1, true), 72u << 16 | 100};
  for (u32 k = 5; k < SFX_SOUNDS; ++k) SfxTable[k] = {entry_word(k % 2, 1u << ((k / 2) % 2)), 100};
  GSfxVolume = 16380;
  GMusicVolume = 16380;
  GCdVolume = 16384;
  CdAudioAllowed = 1;
}

}  // namespace

GAME_IMAGE_SEED("sound", seed_sound);
GAME_DISC_FILE("SHELL.VAB", [] { return vab_game_bank("SHELL.VAB"); });
GAME_DISC_FILE("SKATE2.VAB", [] { return vab_game_bank("SKATE2.VAB"); });
GAME_DISC_FILE("LEV1.VAB", [] { return vab_game_bank("LEV1.VAB"); });

namespace {

// The other levels' banks ("LEV2.VAB" .. "LEV9.VAB", after their short names) are level 1's.
[[maybe_unused]] const bool level_banks_registered = [] {
  for (s32 level = 2; level <= LEVEL_COUNT; ++level)
    GameFileRegistrar(("LEV" + std::to_string(level) + ".VAB").c_str(), [] { return vab_game_bank("LEV1.VAB"); });
  return true;
}();

}  // namespace
