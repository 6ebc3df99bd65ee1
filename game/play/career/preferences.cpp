// The preferences: their defaults, and their copy in the career block, which a career save
// keeps and from which the skater and the display read several of them.
#include <algorithm>
#include <cstring>

#include "game/engine/sound/sound.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_bind.h"

namespace {

constexpr s32 kDefaultSfxLevel = 12, kDefaultMusicLevel = 6;
constexpr s32 kDefaultSfxVolume = 16380, kDefaultMusicVolume = 8190;
constexpr s32 kInitialsChars = 3;
constexpr char kDefaultInitials[] = "AAA";
constexpr char kDefaultHorseWord[] = "HORSE";

s32 clamp_level(s32 level) { return std::clamp(level, 0, PREF_LEVEL_MAX); }
s32 clamp_word_length(s32 length) { return std::clamp(length, 0, HORSE_WORD_MAX); }

// Copies at most `chars` characters up to the first zero and fills the rest of the `chars` + 1
// bytes with zeros, so the copy always ends.
void copy_text(char* out, const char* in, s32 chars) {
  s32 i = 0;
  for (; i < chars && in[i]; ++i) out[i] = in[i];
  for (; i <= chars; ++i) out[i] = 0;
}

// The HORSE word of a length: at most ten characters, zero from the length to index 10.
void copy_horse_word(char* out, const char* in, s32 length) {
  copy_text(out, in, HORSE_WORD_MAX);
  for (s32 i = clamp_word_length(length); i <= HORSE_WORD_MAX; ++i) out[i] = 0;
}

}  // namespace

void Options_Init() {
  GPrefSfxLevel = kDefaultSfxLevel;
  GPrefMusicLevel = kDefaultMusicLevel;
  GPrefAutoKick[0] = GPrefAutoKick[1] = 1;
  GPrefVibration[0] = GPrefVibration[1] = 1;
  for (s32 i = 0; i < 4; ++i) GPrefButtons1[i] = GPrefButtons2[i] = i;
  copy_text(GPrefInitials, kDefaultInitials, kInitialsChars);
  GPrefTrickTips = 1;
  GPrefScoreDisplay = 1;
  GPrefHorseLength = static_cast<s32>(sizeof kDefaultHorseWord - 1);
  copy_horse_word(GPrefHorseWord, kDefaultHorseWord, GPrefHorseLength);
  GSfxVolume = kDefaultSfxVolume;
  GMusicVolume = kDefaultMusicVolume;
}
PSX_C(0x800105f4, "Options_Init", Options_Init);

void Options_SetPreferences() {
  SCareerData& c = CareerData;
  c.sfx_level = GPrefSfxLevel;
  c.music_level = GPrefMusicLevel;
  for (s32 p = 0; p < 2; ++p) {
    c.auto_kick[p] = GPrefAutoKick[p];
    c.vibration[p] = GPrefVibration[p];
  }
  std::memcpy(c.buttons[0], GPrefButtons1, sizeof c.buttons[0]);
  std::memcpy(c.buttons[1], GPrefButtons2, sizeof c.buttons[1]);
  copy_text(c.default_initials, GPrefInitials, kInitialsChars);
  c.trick_tips = GPrefTrickTips;
  c.score_display = GPrefScoreDisplay;
  c.horse_length = clamp_word_length(GPrefHorseLength);
  copy_horse_word(c.horse_word, GPrefHorseWord, GPrefHorseLength);
  GSfxVolume = clamp_level(GPrefSfxLevel) * VOLUME_PER_LEVEL;
  GMusicVolume = clamp_level(GPrefMusicLevel) * VOLUME_PER_LEVEL;
  Options_RemapControllers();
}

// The words come from a loaded save: the texts are copied bounded and ended, the levels and
// the word's length held to their ranges.
void Options_GetPreferences() {
  const SCareerData& c = CareerData;
  GPrefSfxLevel = clamp_level(c.sfx_level);
  GPrefMusicLevel = clamp_level(c.music_level);
  for (s32 p = 0; p < 2; ++p) {
    GPrefAutoKick[p] = c.auto_kick[p];
    GPrefVibration[p] = c.vibration[p];
  }
  std::memcpy(GPrefButtons1, c.buttons[0], sizeof c.buttons[0]);
  std::memcpy(GPrefButtons2, c.buttons[1], sizeof c.buttons[1]);
  copy_text(GPrefInitials, c.default_initials, kInitialsChars);
  GPrefTrickTips = c.trick_tips;
  GPrefScoreDisplay = c.score_display;
  GPrefHorseLength = clamp_word_length(c.horse_length);
  copy_horse_word(GPrefHorseWord, c.horse_word, GPrefHorseLength);
}

// The controller bindings are the host's.
void Options_RemapControllers() {}
