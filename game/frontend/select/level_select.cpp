// The level select: which levels are open, the carousel of preview pictures with its two
// trackers, the sliding name and place texts, the map marker, and by game mode the tapes and
// medal, the high scores or what is still needed to unlock the level under the cursor.
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 MODE_CAREER = 1, MODE_SINGLE_SESSION = 3;
constexpr s32 kTwoPlayerOpen = 5;            // levels a two-player game always offers
constexpr s32 kPictureY = 112, kBoxW = 448, kBoxH = 161;
// A scroll is two halves of seven frames: at counts 14 to 8 the old texts leave, and at 7 to 1 the
// new ones enter. The divisions by 7 in the text steps depend on this.
constexpr s32 kScrollFrames = 14, kTextSwap = 8, kFlashFrames = 14, kInfoSettle = 4, kDelayAfterScroll = 4;
constexpr s32 kLockX = 357;
constexpr const char* kCompetitions[3] = {"Skate Park", "Burnside", "Roswell"};
constexpr const char* kUnknown = "unknown";

// A level index counted round the table.
s32 wrap_level(s32 level) { return wrap_index(level, GLevelSelectCount); }

const GLevelRecord& level_record(s32 level) { return GLevelTable[wrap_level(level)]; }
const char* level_name(s32 level) { return image_string(level_record(level).name); }

// The result is used directly as an index into CareerData.records, so a bad number must be
// replaced here.
s32 skater_slot(s32 skater) {
  if (skater >= 0 && skater < CAREER_SLOTS) return skater;
  log_line("shell: skater slot %d outside the roster; slot 0 is shown", skater);
  return 0;
}
u8 level_byte(s32 skater, s32 level) {
  return level >= 0 && level < CAREER_LEVELS ? CareerData.records[skater].levels[level] : 0;
}
// The medal sprite index (0 gold, 1 silver, 2 bronze) of the best medal in a level byte; -1 none.
s32 best_medal(u8 byte) {
  // Gold is tested first, so a level byte holding both gold and bronze yields 0.
  for (s32 m = 0; m < 3; ++m)
    if (byte & (1 << (MEDAL_GOLD + m))) return m;
  return -1;
}
// Searches the first GLevelSelectCount entries, so the count must be set before the call. Callers
// have to handle -1 for a name the table lacks.
s32 find_level(const char* name) {
  for (s32 i = 0; i < GLevelSelectCount; ++i)
    if (!std::strcmp(level_name(i), name)) return i;
  return -1;
}
bool two_player_mode() { return GameMode >= 5 && GameMode <= 8; }

// Slot i packs its picture into video area i and must unpack it there. A null image means that the
// slot shows a black box, either because its level has no decoded picture yet or because it could
// not take one.
struct Slot {
  s32 x;
  s32 level;
  SlicedImage* image;
};

// The name and place texts with their positions and slide steps.
struct Texts {
  const char* name;
  const char* place;
  s32 name_x, place_x, name_y, place_y;
  s32 name_step, place_step;
  s32 w1, c;
};

void measure(Texts& t, s32 level) {
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
  const bool unknown = !std::strcmp(level_name(level), "Roswell") && !GLevelUnlockedNow[wrap_level(level)];
  t.name = unknown ? kUnknown : level_name(level);
  t.place = unknown ? kUnknown : image_string(level_record(level).place);
  t.w1 = Mess_TextWidth(t.name);
  const s32 w2 = Mess_TextWidth(t.place);
  t.c = (t.w1 + w2) / 2 - w2;
  t.name_y = 71 + Mess_TextHeight(t.name) / 2 - Mess_TextHeightBelowBaseline(t.name);
  t.place_y = 71 + Mess_TextHeight(t.place) / 2 - Mess_TextHeightBelowBaseline(t.place);
}

// State of one visit to the screen. The trackers name the levels just outside the two slots, on
// the right and on the left. The info value is 0 when the level's details are drawn, 1 while the
// screen settles after a scroll and 2 during the scroll.
struct Screen {
  s32 cursor = 0;
  s32 skater = 0;
  bool career = false;
  Slot slots[2]{};
  s32 right_tracker = 0, left_tracker = 0;
  s32 scroll_counter = 0, scroll_step = 0;
  s32 info = 0, info_count = 0;
  s32 flash[2]{};
  Texts texts{};
  Sprite* marker = nullptr;
  EraseSprite* under_marker = nullptr;
  Sprite* arrows[4]{};
  Sprite* tape = nullptr;
  Sprite* check = nullptr;
  Sprite* tape_row = nullptr;
  Sprite* medals[6]{};
  Sprite* score_area = nullptr;
  Sprite* banner = nullptr;
  PadBuffer* pad = nullptr;
  const char* lock_line2 = "";
  s32 lock_line2_y = 0;
};

// The marker is 32 pixels wide and high, so 16 is taken off to centre it on the table's position.
s32 marker_x(s32 level) { return level_record(level).select_position[0] - 16; }
s32 marker_y(s32 level) { return level_record(level).select_position[1] - 16; }

void draw(Sprite* s, s32 x, s32 y) {
  if (s) Sprite_draw(s, x, y, 0, -1, -1, -1);
}
void text_at(s32 x, s32 y, const char* text, s32 flag = 0) { Mess_DrawText(x, y, text, flag, 0, 256, false); }

void draw_career_box(Screen& s) {
  Mess_SetCurrentFont(const_cast<char*>("tapes1.fnt"));
  char digits[8];
  // The remainder keeps the number to two digits, the width this box is laid out for.
  std::snprintf(digits, sizeof digits, "%02d", CareerData.records[s.skater].tapes % 100);
  text_at(472, 359 + Mess_TextHeight(digits) / 2 - Mess_TextHeightBelowBaseline(digits), digits);
  for (s32 i = 0; i < 3; ++i) {
    const s32 level = find_level(kCompetitions[i]);
    // A competition that is not in the table, or has no medal, leaves its row blank, while the
    // other rows keep their places.
    const s32 m = level < 0 ? -1 : best_medal(level_byte(s.skater, level));
    if (m >= 0) draw(s.medals[m], 575, 307 + 24 * i);
  }
}

void show_boxes(Screen& s) {
  if (s.career) {
    Sprite* box = Sprite_New("itembox2.bmp", 1, 64, 128);
    // Two passes with a flip after each put the box into both display buffers. The sprite is then
    // deleted, as the per-frame drawing never draws the box again.
    for (s32 i = 0; i < 2; ++i) {
      at::Screen_ClearOT();
      at::Gfx2D_ResetDepth();
      draw(box, 375, 287);
      draw_career_box(s);
      at::Screen_FlipWithHook();
    }
    vdelete<VTABLE_AT_FRONT_END>(box);
  }
  Sprite* scores = Sprite_New("scorebox.bmp", 1, 64, 128);
  for (s32 i = 0; i < 2; ++i) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    if (GameMode == MODE_SINGLE_SESSION) draw(scores, 375, 287);
    at::Screen_FlipWithHook();
  }
  vdelete<VTABLE_AT_FRONT_END>(scores);
}

void draw_info(Screen& s) {
  const s32 level = s.cursor;
  if (s.career) {
    const u8 byte = level_byte(s.skater, level);
    // Outside competitions the low bits of the byte are the tapes, one bit each: a byte of 5 puts
    // check marks on the first and third. In a competition the byte is read for its best medal
    // instead, drawn from the second set of three sprites.
    if (level_record(level).competition != 1) {
      for (s32 i = 0; i < CAREER_TAPES; ++i) {
        draw(s.tape, 266 + 36 * i, 93);
        if (byte & (1 << i)) draw(s.check, 266 + 36 * i, 93);
      }
    } else if (const s32 m = best_medal(byte); m >= 0) {
      draw(s.medals[3 + m], 335, 88);
    }
  }
  // Levels beyond the high score tables show no scores, which also keeps the index below in range.
  if (GameMode == MODE_SINGLE_SESSION && level < HIGH_SCORE_TABLES) {
    draw(s.score_area, 409, 320);
    Mess_SetCurrentFont(const_cast<char*>("stats1.fnt"));
    const s32 y0 = 333 + Mess_TextHeight("0") / 2 - Mess_TextHeightBelowBaseline("0");
    for (s32 i = 0; i < 3; ++i) {
      const SHighScoreEntry& e = CareerData.high_scores[level][i];
      // The stored initials have no terminator of their own; the extra zeroed byte supplies it.
      char initials[sizeof e.initials + 1] = {};
      std::memcpy(initials, e.initials, sizeof e.initials);
      char score[16];
      std::snprintf(score, sizeof score, "%d", s32(e.score));
      Mess_SetTextJustify(TEXT_LEFT);
      text_at(409, y0 + 20 * i, initials);
      Mess_SetTextJustify(TEXT_RIGHT);
      text_at(578, y0 + 20 * i, score);
    }
    Mess_SetTextJustify(TEXT_LEFT);
  }
  if (!GLevelUnlockedNow[level]) {
    Mess_SetCurrentFont(const_cast<char*>("goalf.fnt"));
    char line1[64];
    // The first line depends on the level and is made again for each frame. The second depends on
    // the game mode alone, so the one stored by set_up serves all levels.
    level_select_lock_text(s.skater, level, line1, sizeof line1);
    Mess_SetTextJustify(TEXT_CENTRE);
    text_at(kLockX, 190 - Mess_TextHeightBelowBaseline(line1), line1, 1);
    text_at(kLockX, s.lock_line2_y, s.lock_line2, 1);
    Mess_SetTextJustify(TEXT_LEFT);
  }
}

void draw_frame(Screen& s) {
  // The captured strips of background are drawn before the things that change on top of them: this
  // one wipes the last level's tapes or medal, and the banner wipes the moving texts. Without
  // them, old drawings would stay on the screen.
  draw(s.tape_row, 266, 93);
  // The window covers y 115 to 269 while a picture covers 112 to 273, so 3 rows at the top and 4
  // at the bottom are cut off. Full clipping must return before the marker and texts are drawn.
  at::SetClippingBox(137, 115, 442, 154);
  for (const Slot& slot : s.slots) {
    if (slot.image)
      SlicedImage_draw(slot.image, slot.x, kPictureY, 0, -1, -1, -1, 0, 0);
    else
      at::DrawColoredBox(slot.x, kPictureY, kBoxW, kBoxH, 0, 0, 0);
  }
  at::SetClippingBox(0, 0, 640, 480);
  draw(s.marker, marker_x(s.cursor), marker_y(s.cursor));
  draw(s.banner, 0, 55);
  if (s.info == 0) draw_info(s);
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
  Mess_SetTextJustify(TEXT_LEFT);
  text_at(s.texts.name_x, s.texts.name_y, s.texts.name);
  text_at(s.texts.place_x, s.texts.place_y, s.texts.place);
  draw(s.arrows[s.flash[0] > 0 ? 2 : 0], 91, 158);
  draw(s.arrows[s.flash[1] > 0 ? 3 : 1], 583, 158);
  // The count drops after the arrows are drawn, so a press lights its arrow for 14 frames.
  for (s32& f : s.flash)
    if (f > 0) --f;
}

bool arena_usable(s32 area) { return GLevelArenaX[area] >= 0; }

// Safe to repeat, since it does nothing once the slot has an image. With a table of one level both
// slots hold the same level, and the test against the other slot stops one image from being packed
// twice. It can leave area i current, so code that needs the front end's lists must switch back.
void take_picture(Screen& s, s32 i) {
  Slot& slot = s.slots[i];
  const Slot& other = s.slots[1 - i];
  SlicedImage* image = psx_ptr<SlicedImage>(GLevelPreviewImage[slot.level]);
  if (slot.image || !image || image == other.image || !arena_usable(i)) return;
  Shell_SwitchLevelArena(i);
  SlicedImage_pack(image);
  slot.image = image;
}

void change_level(Screen& s, s32 i, s32 level) {
  Slot& slot = s.slots[i];
  // The old picture has to leave by way of the lists it was packed with, and before the new one is
  // packed, as the area is meant for a single slot's picture.
  if (slot.image) {
    Shell_SwitchLevelArena(i);
    SlicedImage_unpack(slot.image);
    slot.image = nullptr;
  }
  slot.level = level;
  take_picture(s, i);
}

void move_slots(Screen& s) {
  // Pictures are decoded in the background, so a slot may have been given its level before the
  // image existed. Trying again on each frame lets the picture replace the black box as soon as it
  // is ready.
  for (s32 i = 0; i < 2; ++i) take_picture(s, i);
  for (s32 i = 0; i < 2; ++i) {
    Slot& slot = s.slots[i];
    const s32 x = slot.x + s.scroll_step;
    // A slot that leaves on the left comes back on the right with the next level. Both trackers
    // move by one together, so they stay three levels apart round the table, with the two slots'
    // levels between them.
    if (s.scroll_step < 0 && x < LEVEL_SLOT_LEFT_LIMIT) {
      slot.x = x + LEVEL_SLOT_WRAP;
      change_level(s, i, s.right_tracker);
      s.right_tracker = wrap_level(s.right_tracker + 1);
      s.left_tracker = wrap_level(s.left_tracker + 1);
    } else if (s.scroll_step > 0 && x >= LEVEL_SLOT_RIGHT_X) {
      slot.x = x - LEVEL_SLOT_WRAP;
      change_level(s, i, s.left_tracker);
      s.right_tracker = wrap_level(s.right_tracker - 1);
      s.left_tracker = wrap_level(s.left_tracker - 1);
    } else {
      slot.x = x;
    }
  }
}

void scroll_texts(Screen& s) {
  Texts& t = s.texts;
  t.name_x += t.name_step;
  t.place_x += t.place_step;
  // The seventh step has just carried the old texts off the screen, so they can be exchanged
  // unseen. The name restarts left of the edge at -w1 and needs c + 300 pixels to its resting
  // place; the place text starts at 640 and needs c - 300.
  if (s.scroll_counter == kTextSwap) {
    measure(t, s.cursor);
    t.name_x = -t.w1;
    t.name_step = (t.c + 300) / 7;
    t.place_x = 640;
    t.place_step = (t.c - 300) / 7;
  }
  if (s.scroll_counter == 1) {
    // The steps that brought the texts in, reversed, are those that take them out at the next
    // press.
    t.name_step = -t.name_step;
    t.place_step = -t.place_step;
    GLevelSelectPressDelay = kDelayAfterScroll;
    s.info = 1;
    s.info_count = 0;
    s.scroll_step = 0;
    s.scroll_counter = 0;
  } else {
    --s.scroll_counter;
  }
}

void take_press(Screen& s) {
  // After a scroll the delay runs 4, 3, 2, 1, so three frames pass before the buffer is read
  // again. The value 1 also lets the preview decoder resume.
  if (GLevelSelectPressDelay >= 2) {
    --GLevelSelectPressDelay;
    return;
  }
  const u32 press = PadBuffer_getPress(s.pad);
  if (press != PRESS_LEFT && press != PRESS_RIGHT) return;
  const bool left = press == PRESS_LEFT;
  s.cursor = wrap_level(s.cursor + (left ? -1 : 1));
  s.flash[left ? 0 : 1] = kFlashFrames;
  s.scroll_step = left ? LEVEL_SCROLL_STEP : -LEVEL_SCROLL_STEP;
  GLevelSelectPressDelay = 0;
  front_sound(SOUND_MOVE);
  // The old background goes back before the new one is captured, or a marker close by could be
  // caught in the capture. The restore must finish before its sprite is deleted, and the switch to
  // the front end's lists comes first because the sprite was made under them.
  EraseSprite_restore(s.under_marker);
  at::DrawSync(0);
  Shell_SwitchLevelArena(-1);
  vdelete<VTABLE_AT_FRONT_END>(s.under_marker);
  s.under_marker = EraseSprite_New(marker_x(s.cursor), marker_y(s.cursor), 32, 32);
  s.scroll_counter = kScrollFrames;
  s.info = 2;
}

void set_up(Screen& s) {
  Shell_SetupScreen(3);
  Shell_CompactFiles();
  LoadBMPToScreen(Shell_TakeFile("select_c.bmp"));
  // Packed blocks are gathered before the two large preview areas are requested, as each needs one
  // unbroken rectangle.
  Pack_DefragmentFully();
  Shell_AllocLevelPreviewArenas();
  GLevelSelectTwoPlayer = two_player_mode();
  s.career = GameMode == MODE_CAREER;
  // The unlock flags must be set before the texts are measured and before any preview is decoded,
  // because both look at them. The level count must already be known.
  level_select_unlock(s.skater);
  // A stored cursor may lie past the end of the present table; it then falls back to the first
  // level.
  s.cursor = CareerData.level_cursor < GLevelSelectCount ? CareerData.level_cursor : 0;

  s.marker = Sprite_New("levarrow.bmp", 1, 32, 32);
  s.under_marker = EraseSprite_New(marker_x(s.cursor), marker_y(s.cursor), 32, 32);
  for (s32 i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "levbut%d.bmp", i + 1);
    s.arrows[i] = Sprite_New(name, 1, 32, 128);
  }
  s.tape = Sprite_New("tape_s3.bmp", 1, 32, 64);
  s.check = Sprite_New("check1.bmp", 1, 32, 64);
  // Captured while the strip still shows plain background. Likewise, the score area is captured
  // after show_boxes, so that it includes the box.
  s.tape_row = Sprite_NewCapture(266, 93, 180, 34, 1, 64, 64);
  Mess_LoadFont(const_cast<char*>("goalf.fnt"), -1, -1, -1);
  char unused[64];
  s.lock_line2 = level_select_lock_text(s.skater, s.cursor, unused, sizeof unused);
  s.lock_line2_y = 198 + Mess_TextHeight(s.lock_line2) - Mess_TextHeightBelowBaseline(s.lock_line2);
  for (s32 i = 0; i < 6; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "medal%d.bmp", i + 1);
    s.medals[i] = Sprite_New(name, 1, 32, 64);
  }
  Mess_LoadFont(const_cast<char*>("tapes1.fnt"), -1, -1, -1);
  Mess_SetFontScale(255);
  show_boxes(s);
  s.score_area = Sprite_NewCapture(409, 320, 167, 61, 1, 64, 64);
  Mess_LoadFont(const_cast<char*>("stats1.fnt"), -1, -1, -1);
  s.banner = Sprite_NewCapture(0, 55, 640, 40, 1, 64, 64);

  measure(s.texts, s.cursor);
  Texts& t = s.texts;
  // The texts start at rest with their steps already set for leaving. With c = 50 and a name 200
  // wide, the name starts at 150 and its step is -350 / 7 = -50, so seven steps end at -200, just
  // off the screen.
  t.name_x = t.c + 320 - t.w1 - 20;
  t.place_x = t.c + 340;
  t.name_step = (20 - (t.c + 320)) / 7;
  t.place_step = (640 - (t.c + 340)) / 7;

  Shell_SwitchLevelArena(0);
  s.slots[0] = {LEVEL_SLOT_SHOWN_X, s.cursor, nullptr};
  s.slots[1] = {LEVEL_SLOT_RIGHT_X, wrap_level(s.cursor + 1), nullptr};
  Shell_LevelPreviewReset(s.cursor);
  // With the cursor on 4 of 10 levels, the slots hold 4 and 5 and the trackers stand at 6 and 3.
  s.right_tracker = wrap_level(s.cursor + 2);
  s.left_tracker = wrap_level(s.cursor - 1);

  s.pad = PadBuffer_PadBuffer(static_cast<PadBuffer*>(at::CClass_New(sizeof(PadBuffer))), -1);
  shell_clear_presses();
}

void tear_down(Screen& s) {
  // A load still running would go on writing into a block that is deleted below.
  if (FileIO_LoadState) at::FileIO_Sync();
  at::Screen_ClearScreen();
  for (s32 i = 0; i < 2; ++i)
    if (s.slots[i].image) {
      Shell_SwitchLevelArena(i);
      SlicedImage_unpack(s.slots[i].image);
    }
  // The pictures are out of their areas by now, so the images can be deleted and the areas
  // released under the front end's lists.
  Shell_SwitchLevelArena(-1);
  for (s32 i = 0; i < LEVEL_SELECT_MAX; ++i) {
    if (GLevelPreviewImage[i]) vdelete<VTABLE_AT_FRONT_END>(psx_ptr<SlicedImage>(GLevelPreviewImage[i]));
    // What remains here are files loaded but never decoded. The decoder clears this word when it
    // takes a block over, so no block is deleted twice.
    if (GLevelPreviewFile[i]) at::Mem_Delete(psx_ptr<void>(GLevelPreviewFile[i]));
    GLevelPreviewImage[i] = GLevelPreviewFile[i] = 0;
  }
  Shell_FreeLevelPreviewArenas();
  for (const char* font : {"goalf.fnt", "tapes1.fnt", "stats1.fnt"}) front_unload_font(font);
  select_unload_pack("Level.pre");
  for (Sprite*& sp : s.arrows) vdelete<VTABLE_AT_FRONT_END>(sp);
  for (Sprite*& sp : s.medals) vdelete<VTABLE_AT_FRONT_END>(sp);
  for (Sprite* sp : {s.tape, s.check, s.tape_row, s.score_area, s.banner, s.marker}) vdelete<VTABLE_AT_FRONT_END>(sp);
  vdelete<VTABLE_AT_FRONT_END>(s.under_marker);
  vdelete<VTABLE_AT_FRONT_END>(s.pad);
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
}

Screen* running = nullptr;

}  // namespace

// Gives a snapshot of the running screen. Outside the main loop it returns false and leaves the
// output untouched.
bool level_select_view(LevelSelectView* out) {
  if (!running) return false;
  const Screen& s = *running;
  out->cursor = s.cursor;
  out->scrolling = s.scroll_step != 0;
  for (s32 i = 0; i < 2; ++i) {
    out->slot_x[i] = s.slots[i].x;
    out->slot_level[i] = s.slots[i].level;
    out->slot_image[i] = psx_addr(s.slots[i].image);
  }
  out->name = s.texts.name;
  out->place = s.texts.place;
  out->name_x = s.texts.name_x;
  out->place_x = s.texts.place_x;
  return true;
}

// The first entry with a null or empty name ends the table, so named entries after a gap are not
// counted.
s32 level_select_count() {
  s32 n = 0;
  while (n < LEVEL_SELECT_MAX && GLevelTable[n].name && *image_string(GLevelTable[n].name)) ++n;
  return n;
}

s32 level_select_medals(s32 skater) {
  s32 medals = 0;
  for (const char* name : kCompetitions) {
    const s32 level = find_level(name);
    // Counts competitions, not medals: several of the bits 5 to 7 in one level still add one, so
    // the result lies between 0 and 3.
    if (level >= 0 && (level_byte(skater, level) & 0xE0)) ++medals;
  }
  return medals;
}

// Writes the first line into the caller's buffer and returns the second as a constant string. It
// names the full requirement, not what is left: a level needing 12 tapes and 1 medal reads "12
// tapes, 1 medal" for a skater with 5 tapes and none. A condition already met is left out.
const char* level_select_lock_text(s32 skater, s32 level, char* line1, u32 size) {
  if (GameMode != MODE_CAREER) {
    std::snprintf(line1, size, "%s", "play career mode");
    return "to unlock";
  }
  const GLevelRecord& r = level_record(level);
  const s32 slot = skater_slot(skater);
  const bool tapes = CareerData.records[slot].tapes < r.tapes_needed;
  const bool medals = level_select_medals(slot) < r.medals_needed;
  const char* ts = r.tapes_needed > 1 ? "s" : "";
  const char* ms = r.medals_needed > 1 ? "s" : "";
  if (tapes && medals)
    std::snprintf(line1, size, "%d tape%s, %d medal%s", r.tapes_needed, ts, r.medals_needed, ms);
  else if (tapes)
    std::snprintf(line1, size, "%d tape%s", r.tapes_needed, ts);
  else if (medals)
    std::snprintf(line1, size, "%d medal%s", r.medals_needed, ms);
  else
    line1[0] = 0;
  return "needed to unlock";
}

void level_select_unlock(s32 skater) {
  const bool career = GameMode == MODE_CAREER;
  const bool two = two_player_mode();
  // Career mode starts with everything closed and judges the chosen skater alone. Other modes
  // start from what was ever opened and add what any skater's record opens.
  for (s32 i = 0; i < LEVEL_SELECT_MAX; ++i) GLevelUnlockedNow[i] = career ? 0 : GLevelUnlockedEver[i];
  auto evaluate = [two](s32 slot) {
    const s32 medals = GLevelSelectMedals = level_select_medals(slot);
    const s32 tapes = CareerData.records[slot].tapes;
    for (s32 n = 0; n < GLevelSelectCount; ++n) {
      const GLevelRecord& r = GLevelTable[n];
      // Tapes and medals must come from the same slot; they are not added up across skaters.
      // Levels opened here, including the first five of a two-player game, are also remembered in
      // GLevelUnlockedEver.
      if ((tapes >= r.tapes_needed && medals >= r.medals_needed) || (two && n < kTwoPlayerOpen))
        GLevelUnlockedNow[n] = GLevelUnlockedEver[n] = 1;
    }
  };
  if (career) {
    evaluate(skater_slot(skater));
  } else {
    for (s32 slot = 0; slot < CAREER_SLOTS; ++slot) evaluate(slot);
  }
}

void Shell_LevelSelectScreen() {
  // The count comes first because the wrapping of level numbers, the name search and the preview
  // steps all depend on it.
  GLevelSelectCount = level_select_count();
  if (GLevelSelectCount < 1) {
    log_line("shell: the level table names no level");
    GLevelSelectResult = -1;
    return;
  }
  shell_set_screen("level-select");
  Screen s;
  s.skater = skater_slot(GLevelSelectSkater);
  set_up(s);
  running = &s;
  for (;;) {
    Shell_SetMusic();
    if (!GLevelPreviewAllLoaded) Shell_LoadLevelPreviewStep();
    Shell_DecodeLevelPreviewStep();
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    draw_frame(s);
    at::Screen_FlipWithHook();
    move_slots(s);
    // Counts four frames after a scroll has ended before the level's details are drawn again.
    if (s.info == 1 && ++s.info_count >= kInfoSettle) s.info = 0;
    if (s.scroll_counter > 0)
      scroll_texts(s);
    else
      take_press(s);
    Pad_Update();
    Shell_IdleTimeout();
    if (GAttractFlag) break;
    // Accept is also read during a scroll. The cursor already names the new level then, so that
    // level is the one chosen.
    if (front_pressed(PAD_ACCEPT)) {
      shell_clear_presses();
      GLevelSelectResult = s.cursor;
      if (GLevelUnlockedNow[s.cursor]) {
        front_sound(SOUND_ACCEPT);
        CareerData.level_cursor = u8(s.cursor);
        break;
      }
      front_sound(SOUND_REFUSED);
      // With GLevelsUnlocked set, a locked level is still entered after the refusal sound, and the
      // result was stored above. Otherwise the loop goes on.
      if (GLevelsUnlocked) {
        CareerData.level_cursor = u8(s.cursor);
        break;
      }
    }
    if (front_pressed(PAD_BACK)) {
      front_sound(SOUND_BACK);
      shell_clear_presses();
      GLevelSelectResult = -1;
      break;
    }
    PadBuffer_update(s.pad);
  }
  // Cleared before the tear-down so that level_select_view cannot reach images that are being
  // deleted.
  running = nullptr;
  tear_down(s);
}

// Sets the text state the screen relies on, then returns the chosen level's index, or -1 after a
// step back or for an empty table.
s32 Shell_LevelSelect(s32 skater) {
  GLevelSelectSkater = skater;
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
  Mess_SetRGB(128, 128, 128, 0);
  Mess_SetFontScale(256);
  Mess_SetTextJustify(TEXT_LEFT);
  Mess_SetFontOffset(4);
  Shell_LevelSelectScreen();
  return GLevelSelectResult;
}
