// The text module's data: the starting colour, the character tables of the two sprite fonts,
// the two message programs, and the synthetic game's .fnt fonts.
#include <cstring>
#include <string>

#include "game/engine/text/text.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_image.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

// Both tables are filled the same way: a fallback frame first, then the ranges. Upper and lower
// case share frames, so 'C' and 'c' both give 6 + 2 = 8, and '7' gives 32 + 7 = 39.
void seed_sprite_font_tables() {
  for (u32 c = 0; c < 256; ++c) {
    u8 f = 42;
    if (c == ' ') f = SPRITE_SPACE;
    else if (c >= 'A' && c <= 'Z') f = static_cast<u8>(6 + c - 'A');
    else if (c >= 'a' && c <= 'z') f = static_cast<u8>(6 + c - 'a');
    else if (c >= '0' && c <= '9') f = static_cast<u8>(32 + c - '0');
    FontCharTable[c] = f;
  }
  const struct {
    u8 code, frame;
  } specials[] = {{'_', 0}, {'+', 1},    {'%', 2},    {'!', 44},   {'\'', 48},  {'.', 49},  {'-', 50},
                  {'=', 53}, {0xC4, 3},  {0xE4, 3},   {0xD6, 4},   {0xF6, 4},   {0xDC, 5},  {0xFC, 5},
                  {0xC0, 43}, {0xE0, 43}, {0xC9, 45}, {0xE9, 45}, {0xC8, 46}, {0xE8, 46}, {0xD4, 47},
                  {0xF4, 47}};
  // Runs after the loop, which has already given these codes the fallback 42 and would overwrite
  // them if it came second.
  for (const auto& s : specials) FontCharTable[s.code] = s.frame;

  // This table is filled for codes 0 to 127 only, so the accented letters have no entry here.
  // Letters take frames 0 to 25 and digits 31 to 40, so '7' gives 38.
  for (u32 c = 0; c < 128; ++c) {
    u8 f = 28;
    if (c == ' ') f = SPRITE_SPACE;
    else if (c >= 'A' && c <= 'Z') f = static_cast<u8>(c - 'A');
    else if (c >= 'a' && c <= 'z') f = static_cast<u8>(c - 'a');
    else if (c >= '0' && c <= '9') f = static_cast<u8>(31 + c - '0');
    else if (c == '.') f = 26;
    else if (c == ',') f = 27;
    else if (c == '!') f = 29;
    else if (c == '-') f = 30;
    FontSmallCharTable[c] = f;
  }
}

// Builds one step from its start and end values. Scales are in 256ths: 256 is full size and 384 is
// 1.5.
SMessageProg step(u16 duration, u16 scale0, u16 scale1, const u8 (&rgb0)[3], const u8 (&rgb1)[3], s16 x0, s16 y0, s16 x1,
                  s16 y1, u8 blink, u16 cycle, s8 link) {
  // Zeroes whatever the lines below do not set.
  SMessageProg s{};
  s.duration = duration;
  s.scale[0] = scale0, s.scale[1] = scale1;
  std::memcpy(s.rgb[0], rgb0, 3);
  std::memcpy(s.rgb[1], rgb1, 3);
  s.opacity[0] = s.opacity[1] = 1;
  s.start_x = x0, s.start_y = y0, s.end_x = x1, s.end_y = y1;
  s.blink = blink;
  s.cycle = cycle;
  s.link = link;
  return s;
}

// Each step starts with the colour, scale and position the one before ended on, so a changed end
// value needs the next step's start changed too. Link is 1 up to the last step, which carries
// MESSAGE_DELETE.
void seed_message_programs() {
  static const u8 white[3] = {255, 255, 255}, gold[3] = {255, 200, 0};
  // Slides in from the left, holds, blinks and shrinks away.
  MessageProgAnnounce[0] = step(8, 256, 256, white, gold, -160, 0, 0, 0, 0, 0, 1);
  MessageProgAnnounce[1] = step(45, 256, 256, gold, gold, 0, 0, 0, 0, 0, 0, 1);
  MessageProgAnnounce[2] = step(12, 256, 256, gold, gold, 0, 0, 0, 0, 4, 0, 1);
  MessageProgAnnounce[3] = step(6, 256, 0, gold, gold, 0, 0, 0, 0, 0, 0, 1);
  // The shrink before it already ended at scale 0, so this step shows nothing and only carries the
  // deletion.
  MessageProgAnnounce[4] = step(1, 0, 0, gold, gold, 0, 0, 0, 0, 0, 0, MESSAGE_DELETE);
  // At (256, 90), colours cycling: grows to 1.5, bounces back to 1.0, holds and shrinks away.
  MessageProgPop[0] = step(5, 0, 384, white, white, 256, 90, 256, 90, 0, 1, 1);
  MessageProgPop[1] = step(1, 384, 384, white, white, 256, 90, 256, 90, 0, 1, 1);
  MessageProgPop[2] = step(4, 384, 256, white, white, 256, 90, 256, 90, 0, 1, 1);
  MessageProgPop[3] = step(30, 256, 256, white, white, 256, 90, 256, 90, 0, 1, 1);
  // Here the shrinking step itself carries the deletion.
  MessageProgPop[4] = step(15, 256, 0, white, white, 256, 90, 256, 90, 0, 1, MESSAGE_DELETE);
}

void seed_text() {
  TextColour = 0x2C808080;
  FontColourCode = 0x2C000000;
  seed_sprite_font_tables();
  seed_message_programs();
}

}  // namespace

GAME_IMAGE_SEED("text", seed_text);
// The disc name and the name passed to fnt_game_font match in each of these lines.
GAME_DISC_FILE("TIME.FNT", [] { return fnt_game_font("TIME.FNT"); });
GAME_DISC_FILE("SCORE.FNT", [] { return fnt_game_font("SCORE.FNT"); });
GAME_DISC_FILE("INGAME1.FNT", [] { return fnt_game_font("INGAME1.FNT"); });
GAME_DISC_FILE("FRONT.FNT", [] { return fnt_game_font("FRONT.FNT"); });
