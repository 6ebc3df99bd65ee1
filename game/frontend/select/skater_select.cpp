// The one-player skater select: the carousel over the roster with the skater under the cursor
// turning in the preview window, its name banner sliding in and out, its attribute bars and
// personal data redrawn in stages after a change, and in career mode its tapes and competition
// medals. Static pieces are drawn for a few frames and then stay in the frame buffer; what changes
// is erased with pieces of the background captured at set-up.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select_internal.h"
#include "game/play/career/career.h"
#include "game/world/render/render.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/bios/static_constructors.h"

using namespace select_screen;

namespace {

constexpr const char* kStatsFont = "stats1.fnt";
constexpr const char* kTapesFont = "tapes1.fnt";
constexpr const char* kBannerFont = "mainf.fnt";
constexpr s32 kRows = ROSTER_ATTRIBUTES;
constexpr s32 kRowX = 203, kRowY[kRows] = {195, 219, 243, 267}, kSegmentStep = 15;
constexpr s32 kBioBase[ROSTER_BIO_LINES] = {299, 320, 341, 362, 383, 404};
constexpr s32 kWindowLeft = 400, kWindowRight = 583, kPlaceholderRest = 491, kPlaceholderY = 203;
// The blink counter runs from 96 down to 1 and the start text shows while it is above 22, so the
// text is on for 74 frames and off for 22.
constexpr s32 kBlinkStart = 96, kBlinkOff = 22;
constexpr s32 kArrowFrames = 20;
constexpr s32 kTurnStep = 10;
constexpr s32 kCompetitions = 3;
constexpr const char* kCompetitionLevels[kCompetitions] = {"Skate Park", "Burnside", "Roswell"};
constexpr s32 kMedalX = 583, kMedalY = 333, kMedalStep = 24;
constexpr s32 kCareerX = 395, kCareerY = 313, kTapesX = 476, kTapesY = 385;
constexpr s32 kBannerY = 70, kBannerCentre = 320;

// A move runs through out_left or out_right, change, pause, arrive, in_right or in_left, and back
// to idle. The names give the side the model leaves by or enters from, so a right press gives
// out_left and later in_right.
enum class Carousel { idle = 0, out_left = 1, out_right = 2, in_left = 3, in_right = 4, change = 5, pause = 6, arrive = 7 };
enum Banner : s32 { kBannerSetUp = 0, kBannerRest = 2, kBannerIn = 3, kBannerOut = 4, kBannerLast = 5 };

// State of one visit to the screen. The stats, bio and career counters hold frames still to draw,
// since a still picture must reach both display buffers before it can be left alone. The banner
// starts at kBannerSetUp, so entering the screen brings in the name, bars and personal data along
// the same path as a change of skater.
struct Screen {
  s32 count = ROSTER_REGULAR_SLOTS;
  bool career = false, no_progress = true;
  Sprite* bars[kRows] = {};
  Sprite* bonus_bar = nullptr;
  Sprite* stats_box = nullptr;
  EraseSprite* bio_erase[2] = {};
  Sprite* banner_erase = nullptr;
  Sprite* preview_back[2] = {};
  Sprite* medals[3] = {};
  Sprite* arrows[4] = {};
  Sprite* career_box = nullptr;
  Sprite* career_erase = nullptr;
  PadBuffer* pad = nullptr;
  SViewport* viewport = nullptr;

  Carousel state = Carousel::idle;
  s32 direction = 1;  // +1 next, -1 previous
  // -1 until the model passes the edge of the window, then a countdown from 2; see slide_out.
  s32 out_frames = -1;
  s32 pause_frames = 0;
  s32 placeholder_x = kPlaceholderRest;
  CRindo* skater = nullptr;
  // A full turn is 4096. The angle grows without wrapping and is cut to s16 when used, which loses
  // whole turns only, because 65536 is 16 turns.
  s32 y_angle = 0;
  s32 blink = kBlinkStart;
  s32 arrow_left = 0, arrow_right = 0;
  s32 stats_counter = 0, bio_counter = 0, career_counter = 0;
  s32 shown_bases[kRows] = {};
  char tapes_text[4] = "00";
  s32 tapes_y = 0;
  s32 medal[kCompetitions] = {};  // 0 none, else the medal picture 1..3

  s32 banner = kBannerSetUp;
  s32 banner_x = 0, banner_x0 = 0, banner_step = 0, banner_y = 0;
};

bool has_model(s32 slot) { return Roster_HasFrontEndModel(slot); }

void take_bases(Screen& s) {
  for (s32 k = 0; k < kRows; ++k) s.shown_bases[k] = roster_row(GSkaterCursor).attributes[k];
}

// ---- the preview ----------------------------------------------------------------------------

// Shows the cursor's model at x (an empty slot shows an empty window).
void show_preview(Screen& s, s32 x) {
  // Set before the test for a model, so that an empty slot counts as shown too: no LOADING text
  // appears for it, and the idle state does not try again every frame.
  GPreviewShown = 1;
  if (!has_model(GSkaterCursor)) return;
  preview_install(GSkaterCursor, GPreviewRegions[GSkaterCursor]);
  s.skater = Shell_CreatePreviewSkater();
  // Shell_CreatePreviewSkater puts the model at the centre. A slide in has to begin at the edge,
  // so the position is overwritten here.
  if (s.skater) s.skater->pos[0] = x;
}

// Starts a move from a press. carousel calls it from idle with reset_blink set, and from the end
// of a slide in without it, so the blink of the start text runs on through a chain of moves.
void start_move(Screen& s, u32 press, bool reset_blink) {
  front_sound(SOUND_SLIDE);
  s.direction = press == PRESS_RIGHT ? 1 : -1;
  (press == PRESS_RIGHT ? s.arrow_right : s.arrow_left) = kArrowFrames;
  s.banner = kBannerOut;
  if (reset_blink) s.blink = kBlinkStart;
  s.out_frames = -1;
  s.state = press == PRESS_RIGHT ? Carousel::out_left : Carousel::out_right;
}

bool is_move(u32 press) { return press == PRESS_LEFT || press == PRESS_RIGHT; }

void draw_loading(const Screen& s) {
  if (!GPreviewShown) draw_text(kStatsFont, s.placeholder_x, kPlaceholderY, "LOADING", kGrey, 0);
}

// The model leaves the window; true once it is out (two frames after it passed the limit).
bool slide_out(Screen& s) {
  const s32 step = GPreviewSlideStep;
  // Without a model the placeholder's position is moved instead. draw_preview prints LOADING only
  // in idle, so during the slide this position just times the move, and it ends without the
  // countdown below.
  if (!s.skater) {
    s.placeholder_x += s.direction > 0 ? -step : step;
    return s.direction > 0 ? s.placeholder_x <= kWindowLeft - 1 : s.placeholder_x >= kWindowRight;
  }
  s32& x = s.skater->pos[0];
  x += s.direction > 0 ? -step * 4096 : step * 4096;
  // Arms the countdown once per move. The return line then sees 2 in this frame, 1 in the next and
  // 0 in the one after, where it reports true and leaves -1 behind, ready for the next move.
  if (s.out_frames < 0 && (s.direction > 0 ? x < GPreviewLeftX : x >= GPreviewRightX)) s.out_frames = 2;
  return s.out_frames >= 0 && s.out_frames-- == 0;
}

// The model comes in; true once it is at the centre.
bool slide_in(Screen& s) {
  const s32 step = GPreviewSlideStep;
  if (!s.skater) {
    s.placeholder_x += s.direction > 0 ? -step : step;
    return s.direction > 0 ? s.placeholder_x < kPlaceholderRest : s.placeholder_x > kPlaceholderRest - 1;
  }
  s32& x = s.skater->pos[0];
  x += s.direction > 0 ? -step * 4096 : step * 4096;
  const bool there = s.direction > 0 ? x < GPreviewCentreX : x >= GPreviewCentreX;
  // Removes the overshoot of the last step, so the model rests exactly at the centre whatever the
  // step size.
  if (there) x = GPreviewCentreX;
  return there;
}

void carousel(Screen& s) {
  switch (s.state) {
    case Carousel::idle: {
      s.y_angle += kTurnStep;
      const u32 press = PadBuffer_getPress(s.pad);
      if (is_move(press)) {
        start_move(s, press, true);
        break;
      }
      // Reached when the slot's model finishes loading while the cursor already rests on it. It
      // then appears at the centre without a slide.
      if (!GPreviewShown && GPreviewLoaded[GSkaterCursor]) show_preview(s, GPreviewCentreX);
      break;
    }
    case Carousel::out_left:
    case Carousel::out_right:
      if (slide_out(s)) s.state = Carousel::change;
      break;
    case Carousel::change:
      // The model is destroyed and uninstalled while GSkaterCursor still names its slot. Stepping
      // the cursor first would uninstall the wrong slot's region.
      if (s.skater) {
        preview_destroy_skater(s.skater);
        preview_uninstall(GSkaterCursor, GPreviewRegions[GSkaterCursor]);
      }
      GSkaterCursor = step_slot(GSkaterCursor, s.direction, s.count);
      GPreviewShown = 0;
      Shell_ResetPreviewArena();
      // The piece that erases the career box is packed only for the pause state, the one state
      // that draws it. It goes in after this reset of the preview arena and must come out again
      // before the reset that ends the pause.
      if (s.career_erase) Sprite_pack(s.career_erase);
      // The frame that sets 2 already draws in the pause state, and so does the next, where the
      // count falls to 1. The third reaches 0 and moves on, so the career box is erased in two
      // frames.
      s.pause_frames = 2;
      s.state = Carousel::pause;
      break;
    case Carousel::pause:
      if (--s.pause_frames > 0) break;
      if (s.career_erase) Sprite_unpack(s.career_erase);
      Shell_ResetPreviewArena();
      s.state = Carousel::arrive;
      break;
    case Carousel::arrive:
      take_bases(s);
      // Restarts the banner with the new name. Its arrival sets stats_counter, which in turn leads
      // to the bars, the personal data and the career box being redrawn.
      s.banner = kBannerSetUp;
      if (GPreviewLoaded[GSkaterCursor]) {
        show_preview(s, s.direction > 0 ? GPreviewRightX : GPreviewLeftX);
      } else {
        GPreviewShown = 0;
        s.placeholder_x = s.direction > 0 ? kWindowRight : kWindowLeft;
      }
      s.state = s.direction > 0 ? Carousel::in_right : Carousel::in_left;
      break;
    case Carousel::in_left:
    case Carousel::in_right:
      if (!slide_in(s)) break;
      s.state = Carousel::idle;
      // A press found when the slide ends starts the next move at once, so the model does not
      // pause for an idle frame between them.
      if (const u32 press = PadBuffer_getPress(s.pad); is_move(press))
        start_move(s, press, false);
      else if (!s.skater)
        draw_loading(s);
      break;
  }
}

void draw_preview(Screen& s) {
  if (!s.skater) {
    if (s.state == Carousel::idle) draw_loading(s);
    return;
  }
  preview_set_rotation(s.skater, 0, s16(s.y_angle), 0);
  const s32 x = s.skater->pos[0];
  // Beyond the limits the model is neither drawn nor animated, so its animation stands still
  // there.
  if (x >= GPreviewLeftX && x <= GPreviewRightX) {
    at::M3d_BuildTransform(s.skater);
    at::CSuper_UpdateAnim(s.skater);
    at::M3d_RenderSetup(&SCameras[0], s.viewport, CurDispBuf->ot);
    at::M3d_Render(SkaterList);
    at::M3d_SetViewportDrawArea();
  }
  if (--s.blink == 0) s.blink = kBlinkStart;
  // The prompt needs a career in which some skater already has a tape while the one under the
  // cursor has none, and it shows only while the carousel rests.
  if (s.career && !s.no_progress && Roster_Tapes(GSkaterCursor) == 0 && s.state == Carousel::idle && s.blink > kBlinkOff) {
    char first[16] = {};
    const char* name = display_name(GSkaterCursor);
    // Copies the name up to its first space, at most 15 characters. The array starts zeroed, so
    // the text is terminated in either case.
    for (u32 i = 0; i < sizeof first - 1 && name[i] && name[i] != ' '; ++i) first[i] = name[i];
    draw_text(kStatsFont, kPlaceholderRest, 193, "start", kGold, 0);
    draw_text(kStatsFont, kPlaceholderRest, 213, first, kGold, 0);
  }
}

void draw_arrows(Screen& s) {
  if (s.arrow_left > 0) {
    --s.arrow_left;
    // From 20 the counter is used as 19 down to 0: the picture at index 2 is drawn for 16 frames,
    // then the one at index 0 for the last 4. After that nothing is drawn and the last picture
    // stays in the frame buffer.
    Sprite_draw(s.arrows[s.arrow_left >= 4 ? 2 : 0], 357, 95, 0, -1, -1, -1);
  }
  if (s.arrow_right > 0) {
    --s.arrow_right;
    Sprite_draw(s.arrows[s.arrow_right >= 4 ? 3 : 1], 585, 95, 0, -1, -1, -1);
  }
}

// The box is drawn for the frames career_counter allows and then left standing; the pause between
// two skaters draws the background over it. A skater without tapes gets no box.
void draw_career_box(const Screen& s) {
  if (!s.career) return;
  if (s.career_counter != 0 && Roster_Tapes(GSkaterCursor) > 0) {
    Sprite_draw(s.career_box, kCareerX, kCareerY, 0, -1, -1, -1);
    draw_text(kTapesFont, kTapesX, s.tapes_y, s.tapes_text, kGrey, 1);
    for (s32 i = 0; i < kCompetitions; ++i)
      if (s.medal[i]) Sprite_draw(s.medals[s.medal[i] - 1], kMedalX, kMedalY + kMedalStep * i, 0, -1, -1, -1);
  } else if (s.state == Carousel::pause) {
    Sprite_draw(s.career_erase, kCareerX, kCareerY, 0, -1, -1, -1);
  }
}

// ---- the staged redraw and the banner -------------------------------------------------------

void build_career_texts(Screen& s) {
  const u8 tapes = Roster_Tapes(GSkaterCursor);
  // Two digits in any case: 7 gives "07", 30 gives "30", and a count above 99 would keep its last
  // two digits.
  std::snprintf(s.tapes_text, sizeof s.tapes_text, "%d%d", tapes / 10 % 10, tapes % 10);
  for (s32 i = 0; i < kCompetitions; ++i) {
    s.medal[i] = 0;
    // The level is found by name, and its row in GLevelTable is also the index into the career
    // record, hence both bounds. A level that is not found leaves the medal at 0.
    for (s32 row = 0; row < LEVEL_COUNT && row < CAREER_LEVELS; ++row) {
      if (std::strcmp(image_string(GLevelTable[row].name), kCompetitionLevels[i]) != 0) continue;
      const u8 byte = CareerData.records[GSkaterCursor].levels[row];
      // The best medal wins when several bits are set, so gold with bronze gives 1, which
      // draw_career_box turns into medals[0].
      s.medal[i] = byte & (1 << MEDAL_GOLD) ? 1 : byte & (1 << MEDAL_SILVER) ? 2 : byte & (1 << MEDAL_BRONZE) ? 3 : 0;
      break;
    }
  }
}

// One stage is handled per frame, with the bars before the personal data and that before the
// career texts. When stats_counter is set again midway, the bars take over at once and the later
// stages are run again after them.
void staged_redraw(Screen& s) {
  if (s.stats_counter != 0) {
    if (s.stats_counter == 4 || s.stats_counter == 3) Sprite_draw(s.stats_box, kRowX, 180, 0, -1, -1, -1);
    const SRosterBoard& board = roster_row(GSkaterCursor).boards[Roster_UnlockedBoardLevel(GSkaterCursor)];
    for (s32 k = 0; k < kRows; ++k) {
      const s32 x = draw_bar_segments(s.bars[k], kRowX, kRowY[k], s.shown_bases[k], kSegmentStep);
      draw_bar_segments(s.bonus_bar, x, kRowY[k], board.attributes[k], kSegmentStep);
    }
    --s.stats_counter;
    s.bio_counter = 4;
  } else if (s.bio_counter != 0) {
    if (--s.bio_counter == 3)
      for (EraseSprite* e : s.bio_erase) EraseSprite_restore(e);
    for (s32 i = 0; i < ROSTER_BIO_LINES; ++i) {
      const char* line = bio_line(GSkaterCursor, i);
      draw_text(kStatsFont, kRowX, text_middle_y(kStatsFont, kBioBase[i], line), line, kGrey, 1);
    }
    // Three rather than two, since draw_career_box runs earlier in the frame than this function:
    // the texts built in the first of these frames are on show in the other two.
    if (s.bio_counter == 0) s.career_counter = 3;
  } else if (s.career_counter != 0) {
    build_career_texts(s);
    --s.career_counter;
  }
}

void draw_banner_name(const Screen& s) {
  Sprite_draw(s.banner_erase, 0, 54, 0, -1, -1, -1);
  Mess_SetCurrentFont(const_cast<char*>(kBannerFont));
  Mess_SetFontScale(255);
  draw_text(kBannerFont, s.banner_x, s.banner_y, display_name(GSkaterCursor), kGrey, 0);
}

void banner(Screen& s) {
  const char* name = display_name(GSkaterCursor);
  // Both bounds are moved one step left. With a name 200 wide, x0 is -100 and the step 70: moving
  // in, 250 is still inside and 320 ends the slide. Moving out, the first step back to 250 must
  // not count as outside, and the slide ends at -240.
  const auto outside = [&s] { return s.banner_x < s.banner_x0 - s.banner_step || s.banner_x > kBannerCentre - s.banner_step; };
  switch (s.banner) {
    case kBannerSetUp:
      Mess_SetCurrentFont(const_cast<char*>(kBannerFont));
      Mess_SetFontScale(255);
      // banner_x is the middle of the name, so minus half the width places it just off the left
      // edge. Six steps bring it to the centre, short by at most 5 where the division leaves a
      // remainder.
      s.banner_x0 = -Mess_TextWidth(name) >> 1;
      s.banner_step = (kBannerCentre - s.banner_x0) / 6;
      s.banner_y = kBannerY + Mess_TextHeightAboveBaseline(name) - Mess_TextHeight(name) / 2;
      s.banner_x = s.banner_x0;
      s.banner = kBannerIn;
      break;
    case kBannerIn:
      s.banner_x += s.banner_step;
      if (outside()) {
        s.banner = kBannerLast;
        s.stats_counter = 5;
      }
      draw_banner_name(s);
      break;
    case kBannerOut:
      s.banner_x -= s.banner_step;
      if (outside()) s.banner = kBannerLast;
      draw_banner_name(s);
      break;
    // Draws the banner a second time at its last position, so that both display buffers hold the
    // same picture before drawing stops.
    case kBannerLast:
      draw_banner_name(s);
      s.banner = kBannerRest;
      break;
    default: break;
  }
}

// ---- set-up and exit ------------------------------------------------------------------------

void set_up(Screen& s) {
  s.count = Roster_SlotCount();
  GSkaterCursor = skater_select_start_cursor();
  shell_clear_presses();
  Shell_SetupScreen(1);
  if (void* unused = Shell_TakeFile("select2p.bmp")) at::Mem_Delete(unused);
  Shell_CompactFiles();
  LoadBMPToScreen(Shell_TakeFile("selectp.bmp"));
  Pack_DefragmentFully();
  Mess_LoadFont(const_cast<char*>(kStatsFont), -1, -1, -1);
  Shell_AllocPreviewArena(1);

  char name[16];
  for (s32 k = 0; k < kRows; ++k) {
    std::snprintf(name, sizeof name, "bar%d.bmp", k + 1);
    s.bars[k] = file_sprite(name, false);
  }
  s.bonus_bar = file_sprite("bar9.bmp", false);
  // The captures copy the bare background, so they have to come after the picture is loaded and
  // before anything is drawn over it.
  s.stats_box = capture(kRowX, 180, 200, 95, 1, 32, 128);
  s.bio_erase[0] = EraseSprite_New(kRowX, 287, 188, 33);
  s.bio_erase[1] = EraseSprite_New(kRowX, 320, 188, 94);
  s.banner_erase = capture(0, 54, 478, 33, 1, 32, 128);
  s.preview_back[0] = capture(kWindowLeft, 92, 183, 111, 1, 32, 128);
  s.preview_back[1] = capture(kWindowLeft, 203, 183, 111, 1, 32, 128);
  for (s32 i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "medal%d.bmp", i + 1);
    s.medals[i] = file_sprite(name, false);
  }
  for (s32 i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "levbut%d.bmp", i + 1);
    s.arrows[i] = file_sprite(name, false);
  }
  take_bases(s);

  at::DrawSync(0);
  Shell_SkaterSelectReset();
  at::DrawSync(0);
  s.viewport = at::Screen_ResetView();
  s.viewport->right = 640;
  s.viewport->bottom = 480;

  // Stays true only if no skater's record has a tape.
  for (const SCareerRecord& r : CareerData.records) s.no_progress = s.no_progress && r.tapes == 0;
  s.career = GameMode == GAMEMODE_CAREER;
  if (s.career) {
    s.career_box = file_sprite("itembox1.bmp", true);
    s.career_erase = capture(kCareerX, kCareerY, 240, 102, 0, 32, 128);
  }
  Mess_LoadFont(const_cast<char*>(kTapesFont), -1, -1, -1);
  Mess_SetFontScale(255);
  // Measured once on the initial "00". The text keeps two digits, so the same line serves for
  // later counts.
  s.tapes_y = kTapesY + Mess_TextHeight(s.tapes_text) / 2 - Mess_TextHeightBelowBaseline(s.tapes_text);

  s.pad = new_pad_buffer(-1);
  Shell_StartFileSet(9);
  // Comes after the screen's own sprites are made, because a change of skater resets the preview
  // arena.
  Shell_SwitchVRAMArena(ARENA_PREVIEW);
}

// File reads are finished before the memory they may fill is released. The model goes before its
// textures, and those before the preview arena, as in a change of skater.
void leave(Screen& s) {
  at::Screen_ClearScreen();
  at::FileIO_Sync();
  preview_destroy_skater(s.skater);
  Shell_UnloadPreviewSkaters();
  Shell_FreePreviewArena();
  for (Sprite*& b : s.bars) drop(b);
  for (Sprite** p : {&s.bonus_bar, &s.stats_box, &s.banner_erase, &s.preview_back[0], &s.preview_back[1], &s.career_box,
                     &s.career_erase})
    drop(*p);
  for (EraseSprite*& e : s.bio_erase) drop(e);
  for (Sprite*& m : s.medals) drop(m);
  for (Sprite*& a : s.arrows) drop(a);
  drop(s.pad);
  PREManager_unloadPRE(psx_ptr<PREManager>(GPREManager), "Player1.pre");
  Pack_DefragmentFully();
  front_unload_font(kTapesFont);
  front_unload_font(kStatsFont);
  Mess_SetCurrentFont(const_cast<char*>(kBannerFont));
}

}  // namespace

// Returns the stored skater, or the hidden slot on the first call after that slot becomes
// available. The call records the availability, so a second call no longer jumps there.
s32 skater_select_start_cursor() {
  const s32 count = Roster_SlotCount();
  GHiddenSlotNow = count > ROSTER_REGULAR_SLOTS;
  s32 cursor = Roster_StoredSkater(0, count, 0);
  if (GHiddenSlotNow && !GHiddenSlotBefore) cursor = ROSTER_HIDDEN_SLOT;
  GHiddenSlotBefore = GHiddenSlotNow;
  return cursor;
}

void Shell_SkaterSelectLayoutInit() {
  // The margin widens the range equally on both sides: the limits are 80 and 263 units before it
  // is applied, with the centre at 171.
  GPreviewLeftX = (80 - GSelectMargin) * GSelectUnit;
  GPreviewCentreX = 171 * GSelectUnit;
  GPreviewRightX = (GSelectMargin + 263) * GSelectUnit;
  GPreviewY = (GSelectHeight - 37) * GSelectVUnit;
}
PSX_STATIC_INIT(Shell_SkaterSelectLayoutInit);

void Shell_SkaterSelectReset() {
  preview_spool_reset(preview_spool_1p(), CareerData.skater[0]);
  GPreviewShown = 0;
  // Without a preview area no model is loaded: the window shows "LOADING".
  if (!preview_arena_present()) GPreviewAllSpooled = 1;
}

void Shell_SpoolPreviewSkater() { preview_spool_step(preview_spool_1p()); }

CRindo* Shell_CreatePreviewSkater() {
  if (!has_model(GSkaterCursor)) return nullptr;
  return preview_create_skater(GSkaterCursor, GPreviewCentreX, GPreviewY, PREVIEW_Z_1P, &GPreviewLighting);
}

void Shell_UnloadPreviewSkaters() {
  // Relies on GSkaterCursor still naming the slot whose model is installed.
  if (GPreviewShown) preview_uninstall(GSkaterCursor, GPreviewRegions[GSkaterCursor]);
  preview_spool_unload(preview_spool_1p());
}

// Returns the chosen slot, -1 for back, or 0 if frame_begins ends the loop. In a frame the pad is
// read before the carousel uses it, and the carousel moves before the drawing, so the picture
// shows the new position.
s32 Shell_SkaterSelect() {
  shell_set_screen("skater select");
  Screen s;
  set_up(s);
  s32 result = 0;
  for (;;) {
    if (!frame_begins()) break;
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    PadBuffer_update(s.pad);
    continue_loading(preview_spool_1p());
    carousel(s);
    for (s32 i = 0; i < 2; ++i) Sprite_draw(s.preview_back[i], kWindowLeft, i ? 203 : 92, 0, -1, -1, -1);
    draw_preview(s);
    draw_arrows(s);
    draw_career_box(s);
    at::Shell_WaitFieldFlip();
    staged_redraw(s);
    banner(s);
    at::SetClippingBox(kWindowLeft, 92, 183, 222);
    // The window clips the model only: the texts, linked at the text layers below, draw anywhere.
    add_full_draw_area(kAboveTextLayers);
    Shell_AddFullDrawArea2();
    at::Screen_Flip();
    if (front_pressed(PAD_ACCEPT)) {
      shell_clear_presses();
      front_sound(SOUND_ACCEPT);
      // Compared before the choice is stored. Accepting the same skater again keeps the equipment
      // and the level cursor.
      if (GSkaterCursor != CareerData.skater[0]) {
        Roster_ResetEquipment(0);
        CareerData.level_cursor = 0;
      }
      CareerData.skater[0] = u8(GSkaterCursor);
      result = GSkaterCursor;
      break;
    }
    if (front_pressed(PAD_BACK)) {
      front_unpress(PAD_BACK);
      front_sound(SOUND_BACK);
      result = -1;
      break;
    }
  }
  leave(s);
  return result;
}

