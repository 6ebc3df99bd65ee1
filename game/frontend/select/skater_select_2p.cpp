// The two-player skater select: one carousel, preview window, banner, bars and personal data
// per half of the screen, each player on their own pad. Both players' models share the preview
// area: with two different skaters the first player's textures are kept out of its left half.
// The screen ends when both players have accepted (the first starts accepted on the skater stored
// from the last visit), or with back by a player while neither has accepted.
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

constexpr const char* kStatsFont = "stats2.fnt";
constexpr const char* kBannerFont = "mainf.fnt";
constexpr s32 kRows = ROSTER_ATTRIBUTES;
constexpr s32 kWindowX[2] = {144, 432}, kWindowY = 92, kWindowW = 129, kWindowH = 142;
constexpr s32 kTextX[2] = {208, 496};
constexpr s32 kArrowLeftX[2] = {98, 386}, kArrowRightX[2] = {271, 559}, kArrowY = 95;
constexpr s32 kBannerEraseX[2] = {0, 340};
constexpr s32 kDataX[2] = {203, 476};
constexpr s32 kRowY = 256, kRowStep = 17, kSegmentStep = 14;
constexpr s32 kBioBase[ROSTER_BIO_LINES] = {330, 345, 360, 375, 390, 405};
constexpr s32 kEraseY[3] = {323, 352, 369};
constexpr s32 kPlaceholderStep = 12, kPlaceholderY = 163;
constexpr s32 kArrowFrames = 16;
constexpr s32 kTurnStep = 10, kReturnTurn = 80;
// A slide moves 4096 units a frame, so the edge lies 7 steps from the centre, and an accepted
// model returns at twice the slide speed.
constexpr s32 kLimitUnits = 28672, kReturnUnits = 8192;
constexpr u32 kBothViewsHidden = ITEM_HIDDEN_VIEW1 | ITEM_HIDDEN_VIEW2;
// The ordering table is shared: the first player's model is linked from entry 0, the second's from
// 4096, and drawing starts at the top entry, 8191.
constexpr u32 kOtHalf = 4096, kOtTopEntry = 8191;

// A move runs through an out state, its settle state for one frame, previous or next for one
// frame, then an in state back to idle. A right press takes out_left, settle_left, next and
// in_right. read_buttons switches to accepted and back to idle from outside this sequence.
enum class Carousel {
  idle = 0, accepted = 1, out_left = 2, out_right = 3, settle_right = 4, settle_left = 5,
  previous = 6, next = 7, in_left = 8, in_right = 9
};
enum Banner : s32 { kBannerSetUp = 0, kBannerRest = 1, kBannerIn = 2, kBannerOut = 3 };

// One player's half of the screen. stats_counter has three meanings: above 0 it counts frames to
// draw, 0 is finished, and -1 means the bars are waiting for the other player's redraw to end.
struct Player {
  Carousel state = Carousel::idle;
  s32 placeholder_x = 0;
  CRindo* skater = nullptr;
  s32 y_angle = 0;
  s32 arrow_left = 0, arrow_right = 0;
  s32 banner = kBannerSetUp;
  s32 banner_x = 0, banner_step = 0, banner_low = 0, banner_high = 0, banner_y = 0;
  s32 stats_counter = 0, bio_counter = 0;
  // While 0, draw_preview skips the window once and then sets it to 1.
  s32 first_frame = 0;
  s32 shown_bases[kRows] = {};
  s32 left_limit = 0, centre = 0, right_limit = 0;
  PadBuffer* pad = nullptr;
};

struct Screen {
  s32 count = ROSTER_REGULAR_SLOTS;
  Player players[2];
  Sprite* bars[kRows] = {};
  Sprite* arrows[4] = {};
  Sprite* stats_box = nullptr;
  Sprite* bio_erase[3] = {};
  Sprite* window_back = nullptr;
  Sprite* banner_erase[2] = {};
  SViewport* viewport = nullptr;
};

s32& cursor(s32 p) { return GSkaterCursor2P[p]; }
s32& shown(s32 p) { return GPreviewShown2P[p]; }
bool accepted(const Player& pl) { return pl.state == Carousel::accepted; }
bool same_slot() { return cursor(0) == cursor(1); }

void take_bases(Player& pl, s32 slot) {
  for (s32 k = 0; k < kRows; ++k) pl.shown_bases[k] = roster_row(slot).attributes[k];
}

// ---- the models in the shared area ------------------------------------------------------------

// The players whose models are installed: one when both show the same slot.
s32 installed_players(s32 out[2]) {
  s32 n = 0;
  for (s32 p = 0; p < 2; ++p) {
    if (!shown(p)) continue;
    // Two players on one slot share a single installed model. Both shown on slot 4 gives just
    // player 0, and different slots give both. If only player 1 is shown, n is still 0 here and
    // player 1 is listed.
    if (p == 1 && n == 1 && same_slot()) continue;
    out[n++] = p;
  }
  return n;
}

void install_player(s32 p) { preview_install(cursor(p), GPreviewRegions2P[cursor(p)]); }

// Goes by the present cursors and shown flags, so it must run before either is changed; otherwise
// the regions released would not be those that were installed.
void uninstall_players() {
  Shell_SwitchVRAMArena(ARENA_PREVIEW);
  s32 players[2];
  const s32 n = installed_players(players);
  for (s32 i = 0; i < n; ++i) preview_uninstall(cursor(players[i]), GPreviewRegions2P[cursor(players[i])]);
}

void clear_preview_models() {
  uninstall_players();
  Shell_ResetPreviewArena();
}

void reload_preview_models() {
  Shell_SwitchVRAMArena(ARENA_PREVIEW);
  s32 players[2];
  const s32 n = installed_players(players);
  if (n == 2 && preview_arena_present()) {
    // The left half held back while the first player's model goes in (its textures take the
    // right half), so that the second player's has at least the whole left half.
    s32 x = 0, y = 0;
    const TSPack* half = Pack_Pack(0, 128, 256, &x, &y, 16, 0, 0);
    install_player(0);
    // Released before the second model goes in, as that one needs the space. When the reservation
    // failed there is nothing to give back.
    if (half) Pack_Unpack(s16(x), s16(y));
    install_player(1);
  } else if (n > 0) {
    for (s32 i = 0; i < n; ++i) install_player(players[i]);
  }
}

CRindo* create_preview(const Player& pl, s32 p, s32 x) {
  if (!Roster_HasFrontEndModel(cursor(p))) return nullptr;
  CRindo* s = preview_create_skater(cursor(p), pl.centre, GPreviewY2P, PREVIEW_Z_2P, &GPreviewLighting);
  // The model is created at the player's centre and then moved to where the caller wants it: an
  // edge for a slide in, the centre when loading ends at rest.
  s->pos[0] = x;
  return s;
}

// ---- one player's carousel ----------------------------------------------------------------

bool is_move(u32 press) { return press == PRESS_LEFT || press == PRESS_RIGHT; }

void start_move(Player& pl, u32 press) {
  front_sound(SOUND_SLIDE);
  pl.banner = kBannerOut;
  if (press == PRESS_RIGHT) {
    pl.arrow_right = kArrowFrames;
    pl.state = Carousel::out_left;
  } else {
    pl.arrow_left = kArrowFrames;
    pl.state = Carousel::out_right;
  }
}

// Replaces one player's model by emptying the shared area and filling it again. The other player's
// model is therefore installed anew as well, though its skater object stays. The old models are
// removed before the cursor steps, because the removal looks up their slots through it.
void change_skater(Screen& sc, s32 p, s32 direction) {
  Player& pl = sc.players[p];
  clear_preview_models();
  preview_destroy_skater(pl.skater);
  cursor(p) = step_slot(cursor(p), direction, sc.count);
  // A slot that has not finished loading slides in as the placeholder; the idle state brings in
  // the model later.
  shown(p) = GPreviewLoaded2P[cursor(p)];
  reload_preview_models();
  if (shown(p)) pl.skater = create_preview(pl, p, direction > 0 ? pl.right_limit : pl.left_limit);
  pl.placeholder_x = direction > 0 ? kWindowX[p] + kWindowW : kWindowX[p];
  pl.banner = kBannerSetUp;
  take_bases(pl, cursor(p));
  pl.state = direction > 0 ? Carousel::in_right : Carousel::in_left;
}

void carousel(Screen& sc, s32 p) {
  Player& pl = sc.players[p];
  Player& other = sc.players[1 - p];
  const s32 unit = GSelect2PSlideUnit;
  switch (pl.state) {
    case Carousel::idle: {
      pl.y_angle += kTurnStep;
      const u32 press = PadBuffer_getPress(pl.pad);
      if (is_move(press)) {
        start_move(pl, press);
        break;
      }
      if (!shown(p) && GPreviewLoaded2P[cursor(p)]) {
        shown(p) = 1;
        // If the other player already shows this slot its textures are in place, and installing
        // them again would put the same model in twice.
        if (!(shown(1 - p) && same_slot())) install_player(p);
        pl.skater = create_preview(pl, p, pl.centre);
      }
      break;
    }
    case Carousel::accepted:
      // Drops the moves made while accepted, so that they do not run when the player takes the
      // choice back.
      PadBuffer_reset(pl.pad);
      if (pl.skater) {
        // Brings the angle into one turn and then 80 nearer to 0 each frame, the short way round.
        // From 5000 it becomes 904 and is stored as 824; the twelfth frame reaches 0 and the model
        // faces front.
        s32 a = pl.y_angle;
        while (a > 2048) a -= 4096;
        while (a < -2048) a += 4096;
        a = a > kReturnTurn - 1 ? a - kReturnTurn : a < 1 - kReturnTurn ? a + kReturnTurn : 0;
        pl.y_angle = a;
        s32& x = pl.skater->pos[0];
        const s32 step = kReturnUnits * unit;
        // A player can accept in mid-slide, so the model may be off centre. It returns by a step a
        // frame and snaps to the centre once within one step.
        x = x > pl.centre + step ? x - step : x < pl.centre - step ? x + step : pl.centre;
      }
      break;
    case Carousel::out_left:
      // The model, or the placeholder when there is none, is moved and tested in one expression.
      // The placeholder starts 64 from the left edge and moves by 12, so it is out after 6 frames.
      if (pl.skater ? (pl.skater->pos[0] -= unit * 4096) < pl.left_limit
                    : (pl.placeholder_x -= kPlaceholderStep) < kWindowX[p])
        pl.state = Carousel::settle_left;
      break;
    case Carousel::out_right:
      if (pl.skater ? (pl.skater->pos[0] += unit * 4096) >= pl.right_limit
                    : (pl.placeholder_x += kPlaceholderStep) >= kWindowX[p] + kWindowW)
        pl.state = Carousel::settle_right;
      break;
    case Carousel::settle_right:
      // Makes the other player's window miss one drawing around the reload of the shared area. Its
      // last picture stays in the frame buffer meanwhile.
      other.first_frame = 0;
      pl.state = Carousel::previous;
      break;
    case Carousel::settle_left:
      other.first_frame = 0;
      pl.state = Carousel::next;
      break;
    case Carousel::previous: change_skater(sc, p, -1); break;
    case Carousel::next: change_skater(sc, p, 1); break;
    case Carousel::in_left:
    case Carousel::in_right: {
      const bool from_left = pl.state == Carousel::in_left;
      bool there;
      if (pl.skater) {
        s32& x = pl.skater->pos[0];
        x += from_left ? unit * 4096 : -unit * 4096;
        there = from_left ? x >= pl.centre : x <= pl.centre;
        if (there) x = pl.centre;
      } else {
        const s32 rest = kWindowX[p] + 64;
        pl.placeholder_x += from_left ? kPlaceholderStep : -kPlaceholderStep;
        there = from_left ? pl.placeholder_x >= rest : pl.placeholder_x <= rest;
        if (there) pl.placeholder_x = rest;
      }
      if (!there) break;
      pl.state = Carousel::idle;
      // A waiting press continues straight into the next move, as in the one-player screen.
      if (const u32 press = PadBuffer_getPress(pl.pad); is_move(press)) start_move(pl, press);
      break;
    }
  }
}

// ---- one player's drawing -------------------------------------------------------------------

void render_preview(Screen& sc, s32 p) {
  Player& pl = sc.players[p];
  CRindo* other = sc.players[1 - p].skater;
  // SkaterList holds both models, so the other one is hidden while this one is rendered. The flags
  // are toggled, not set, so the same toggle at the end restores them; nothing between may change
  // these two bits.
  if (other) other->flags ^= kBothViewsHidden;
  at::M3d_BuildTransform(pl.skater);
  for (const Player& q : sc.players)
    if (q.skater) q.skater->shadow_count = 0;
  // Each player links into their own half of the table, so the two models do not mix in depth.
  at::M3d_RenderSetup(&SCameras[0], sc.viewport, &CurDispBuf->ot[kOtHalf * u32(p)]);
  at::M3d_Render(SkaterList);
  at::M3d_SetViewportDrawArea();
  if (other) other->flags ^= kBothViewsHidden;
}

void draw_preview(Screen& sc, s32 p) {
  Player& pl = sc.players[p];
  Gfx2D_SwitchDepth(p);
  if (!pl.skater) {
    if (pl.state == Carousel::idle && !shown(p))
      draw_text(kStatsFont, pl.placeholder_x, kPlaceholderY, "LOADING", kGrey, 0);
  } else {
    preview_set_rotation(pl.skater, 0, s16(pl.y_angle), 0);
    // The background piece is skipped together with the model; erasing without drawing would leave
    // the window empty for that frame.
    if (!pl.first_frame) {
      pl.first_frame = 1;
    } else {
      Sprite_draw(sc.window_back, kWindowX[p], kWindowY, 0, -1, -1, -1);
      const s32 x = pl.skater->pos[0];
      if (x >= pl.left_limit && x <= pl.right_limit) render_preview(sc, p);
    }
  }
  if (accepted(pl)) {
    draw_text(kStatsFont, kTextX[p], 153, "skater", kGold, 0);
    draw_text(kStatsFont, kTextX[p], 173, "chosen", kGold, 0);
  }
}

// Draws two frames of bars and then two of personal data, one player at a time. The bio block
// stands first, so the count set by the last bars frame takes effect in the next frame.
void draw_data(Screen& sc, s32 p) {
  Player& pl = sc.players[p];
  Player& other = sc.players[1 - p];
  Gfx2D_SwitchDepth(p);
  if (pl.bio_counter > 0) {
    --pl.bio_counter;
    for (s32 i = 0; i < 3; ++i) Sprite_draw(sc.bio_erase[i], kDataX[p], kEraseY[i], 0, -1, -1, -1);
    for (s32 i = 0; i < ROSTER_BIO_LINES; ++i) {
      const char* line = bio_line(cursor(p), i);
      draw_text(kStatsFont, kDataX[p], text_middle_y(kStatsFont, kBioBase[i], line), line, kGrey, 1);
    }
  }
  // A waiting redraw starts only when the other player has nothing left to draw and their banner
  // rests. If both wait, player 0 starts first, and player 1 sees a positive count until the bars
  // and the personal data are done.
  if (pl.stats_counter < 0 && other.stats_counter <= 0 && other.bio_counter <= 0 && other.banner == kBannerRest)
    pl.stats_counter = 2;
  if (pl.stats_counter > 0) {
    if (--pl.stats_counter == 0) pl.bio_counter = 2;
    Sprite_draw(sc.stats_box, kDataX[p], 248, 0, -1, -1, -1);
    for (s32 k = 0; k < kRows; ++k)
      draw_bar_segments(sc.bars[k], kDataX[p], kRowY + kRowStep * k, pl.shown_bases[k], kSegmentStep);
  }
}

void draw_arrows(Screen& sc, s32 p) {
  Player& pl = sc.players[p];
  if (pl.arrow_left > 0) {
    --pl.arrow_left;
    // From 16 the counter is used as 15 down to 0: 15 frames with the picture at index 2, then one
    // with the picture at index 0.
    Sprite_draw(sc.arrows[pl.arrow_left == 0 ? 0 : 2], kArrowLeftX[p], kArrowY, 0, -1, -1, -1);
  }
  if (pl.arrow_right > 0) {
    --pl.arrow_right;
    Sprite_draw(sc.arrows[pl.arrow_right == 0 ? 1 : 3], kArrowRightX[p], kArrowY, 0, -1, -1, -1);
  }
}

void banner(Screen& sc, s32 p) {
  Player& pl = sc.players[p];
  const char* name = display_name(cursor(p));
  // The first player's banner comes from the left and the second's from the right, so either bound
  // may be the larger. A position is outside when it lies beyond both on the same side.
  const auto outside = [&pl] {
    return (pl.banner_x < pl.banner_low && pl.banner_x < pl.banner_high) ||
           (pl.banner_x > pl.banner_low && pl.banner_x > pl.banner_high);
  };
  const auto draw = [&] {
    Sprite_draw(sc.banner_erase[p], kBannerEraseX[p], 50, 0, -1, -1, -1);
    draw_text(kBannerFont, pl.banner_x, pl.banner_y, name, kGrey, 1);
  };
  switch (pl.banner) {
    case kBannerSetUp: {
      Mess_SetCurrentFont(const_cast<char*>(kBannerFont));
      const s32 width = Mess_TextWidth(name);
      // Here banner_x is the left end of the name. For a width of 100 the first player goes from
      // -100 to 158 in steps of 43, and the bounds are -143 and 115: 115 is inside and 158 ends
      // the slide. The second goes from 640 by -32 and stops at 448, 2 short of 446, because the
      // division drops its remainder.
      const s32 x0 = p == 0 ? -width : 640;
      const s32 target = kTextX[p] - width / 2;
      pl.banner_step = (target - x0) / 6;
      pl.banner_low = x0 - pl.banner_step;
      pl.banner_high = target - pl.banner_step;
      pl.banner_y = 74 + Mess_TextHeightAboveBaseline(name) - Mess_TextHeight(name) / 2;
      pl.banner_x = x0;
      pl.banner = kBannerIn;
      break;
    }
    case kBannerIn:
      pl.banner_x += pl.banner_step;
      if (outside()) {
        pl.banner = kBannerRest;
        // Asks for the bars; draw_data decides when they may start.
        pl.stats_counter = -1;
      }
      draw();
      break;
    case kBannerOut:
      pl.banner_x -= pl.banner_step;
      if (outside()) pl.banner = kBannerRest;
      draw();
      break;
    default: break;
  }
}

// Draws the table of the buffer that is not being built at the moment. CurDispBuf is put back
// afterwards, since the second player's half is still to be linked into the current table.
void draw_other_buffer() {
  SDisplayBuffer* current = CurDispBuf;
  CurDispBuf = current == &DisplayBuffers[0] ? &DisplayBuffers[1] : &DisplayBuffers[0];
  at::DrawOTag(&CurDispBuf->ot[kOtTopEntry]);
  CurDispBuf = current;
}

// ---- input and the end ----------------------------------------------------------------------

// -1 back out of the screen, 1 both accepted, 0 go on.
s32 read_buttons(Screen& sc) {
  for (s32 p = 0; p < 2; ++p) {
    Player& pl = sc.players[p];
    const Player& other = sc.players[1 - p];
    SButton& accept = Controls[p].button[PAD_ACCEPT];
    if (accept.pressed) {
      accept.pressed = 0;
      // A model that is not shown yet cannot be accepted, and the press is simply used up.
      if (!accepted(pl) && shown(p)) {
        // The two players may not choose the same slot. If both accept it in one frame, player 0
        // is handled first and player 1 is refused.
        if (same_slot() && accepted(other)) {
          front_sound(SOUND_REFUSED);
        } else {
          pl.state = Carousel::accepted;
          front_sound(SOUND_ACCEPT);
        }
      }
    }
    SButton& back = Controls[p].button[PAD_BACK];
    if (back.pressed) {
      back.pressed = 0;
      // Back first withdraws the player's own choice. A player who has not accepted can leave the
      // screen only if the other has not accepted either; otherwise the press does nothing.
      if (accepted(pl)) {
        front_sound(SOUND_BACK);
        pl.state = Carousel::idle;
      } else if (!accepted(other)) {
        front_sound(SOUND_BACK);
        return -1;
      }
    }
  }
  return accepted(sc.players[0]) && accepted(sc.players[1]) ? 1 : 0;
}

// A player's equipment is reset only if their skater changed, while the shared level cursor is
// reset if either did. The comparison must come before the new choice is stored.
void store_choices() {
  bool changed = false;
  for (s32 p = 0; p < 2; ++p) {
    if (cursor(p) != CareerData.skater[p]) {
      Roster_ResetEquipment(p);
      changed = true;
    }
    CareerData.skater[p] = u8(cursor(p));
  }
  if (changed) CareerData.level_cursor = 0;
}

// ---- set-up and exit ------------------------------------------------------------------------

void show_background() {
  void* taken = Shell_TakeFile("select2p.bmp");
  if (!taken) return;
  // The picture's own size: a copy of the taken block.
  const u32 size = block_size(block_of(taken));
  void* copy = at::Mem_NewX(size, 1, 1);
  std::memcpy(copy, taken, size);
  at::Mem_Delete(taken);
  LoadBMPToScreen(copy);
}

void set_up(Screen& sc) {
  Shell_StartFileSet(2);
  Shell_SetupScreen(2);
  Shell_CompactFiles();
  Mess_LoadFont(const_cast<char*>(kStatsFont), -1, -1, -1);
  Mess_LoadFont(const_cast<char*>(kBannerFont), -1, -1, -1);
  Mess_SetFontScale(200);
  show_background();

  sc.count = Roster_SlotCount();
  skater_select_2p_start_cursors(GSkaterCursor2P);
  shell_clear_presses();
  Pack_DefragmentFully();
  Shell_AllocPreviewArena(2);

  char name[16];
  for (s32 k = 0; k < kRows; ++k) {
    std::snprintf(name, sizeof name, "bar%d.bmp", k + 5);
    sc.bars[k] = file_sprite(name, false);
  }
  for (s32 i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "levbut%d.bmp", i + 1);
    sc.arrows[i] = file_sprite(name, false);
  }
  // The data and window pieces are captured from the first player's half and drawn in both, so the
  // background has to match at the two places. The banner pieces are captured separately for each
  // half.
  sc.stats_box = capture(kDataX[0], 248, 160, 90, 1, 32, 128);
  sc.bio_erase[0] = capture(kDataX[0], 323, 150, 30, 1, 32, 128);
  sc.bio_erase[1] = capture(kDataX[0], 352, 165, 18, 1, 32, 128);
  sc.bio_erase[2] = capture(kDataX[0], 369, 90, 47, 1, 32, 128);
  sc.window_back = capture(kWindowX[0], kWindowY, kWindowW, kWindowH, 1, 16, 32);
  sc.banner_erase[0] = capture(0, 50, 340, 41, 1, 32, 128);
  sc.banner_erase[1] = capture(340, 50, 300, 41, 1, 32, 128);

  const s32 unit = GSelect2PSlideUnit;
  for (s32 p = 0; p < 2; ++p) {
    Player& pl = sc.players[p];
    take_bases(pl, cursor(p));
    pl.centre = p == 0 ? GPreviewCentreX2P1 : GPreviewCentreX2P2;
    pl.left_limit = pl.centre - kLimitUnits * unit;
    pl.right_limit = pl.centre + kLimitUnits * unit;
  }
  at::DrawSync(0);
  Shell_SkaterSelect2PReset();
  at::DrawSync(0);
  sc.viewport = at::Screen_ResetView();
  sc.viewport->right = 640;
  sc.viewport->bottom = 480;
  for (s32 p = 0; p < 2; ++p) {
    Player& pl = sc.players[p];
    pl.pad = new_pad_buffer(p);
    pl.state = p == 0 ? Carousel::accepted : Carousel::idle;
    pl.placeholder_x = kWindowX[p] + 64;
  }
  SDisplayBuffer* current = CurDispBuf;
  // draw_other_buffer draws the other buffer's table already in the first frame, before anything
  // has been built in it, so both tables are cleared here.
  for (SDisplayBuffer& b : DisplayBuffers) {
    CurDispBuf = &b;
    at::Screen_ClearOT();
  }
  CurDispBuf = current;
  Shell_StartFileSet(10);
}

// The models are destroyed before their textures are unloaded, and the preview arena is freed last
// of the three. Pending file reads are finished before any of this.
void leave(Screen& sc) {
  at::Screen_ClearScreen();
  at::FileIO_Sync();
  for (Player& pl : sc.players) preview_destroy_skater(pl.skater);
  Shell_UnloadPreviewSkaters2P();
  Shell_FreePreviewArena();
  for (Sprite*& b : sc.bars) drop(b);
  for (Sprite*& a : sc.arrows) drop(a);
  for (Sprite*& e : sc.bio_erase) drop(e);
  for (Sprite*& e : sc.banner_erase) drop(e);
  drop(sc.stats_box);
  drop(sc.window_back);
  for (Player& pl : sc.players) drop(pl.pad);
  // Set on the way out by back as well, whereas CareerData takes the choices only through
  // store_choices.
  Player2Skater = cursor(1);
}

}  // namespace

// The slot midway between two slots on a roster that closes into a ring, going the shorter way
// round. With 10 rows, 2 and 5 give 3. For 1 and 9 the way across the end is 2 against 8, the sum
// is 20, and 10 wraps to 0.
s32 skater_select_2p_spool_base(s32 a, s32 b) {
  const s32 lo = a < b ? a : b, hi = a < b ? b : a;
  if (lo + ROSTER_ROWS - hi < hi - lo) {
    const s32 sum = hi + ROSTER_ROWS + lo;
    return sum / 2 - (sum >= 2 * ROSTER_ROWS ? ROSTER_ROWS : 0);
  }
  return (lo + hi) / 2;
}

void skater_select_2p_start_cursors(s32 cursors[2]) {
  const s32 count = Roster_SlotCount();
  GHiddenSlotNow2P = count > ROSTER_REGULAR_SLOTS;
  for (s32 p = 0; p < 2; ++p) cursors[p] = Roster_StoredSkater(p, count, p);
  // When the hidden slot has just become available, one player is placed on it: player 0, unless
  // player 1's stored skater is already there.
  if (GHiddenSlotNow2P && !GHiddenSlotBefore2P) {
    if (cursors[1] != ROSTER_HIDDEN_SLOT) cursors[0] = ROSTER_HIDDEN_SLOT;
    if (cursors[0] != ROSTER_HIDDEN_SLOT) cursors[1] = ROSTER_HIDDEN_SLOT;
  }
  GHiddenSlotBefore2P = GHiddenSlotNow2P;
  // The players start on different slots; if they coincide, the second moves on to the next one.
  if (cursors[0] == cursors[1]) cursors[1] = step_slot(cursors[1], 1, count);
}

void Shell_SkaterSelect2PLayoutInit() {
  GPreviewCentreX2P1 = -112 * GSelect2PUnitX;
  GPreviewCentreX2P2 = 176 * GSelect2PUnitX;
  GPreviewY2P = (GSelect2PHeight - 77) * GSelect2PUnitY;
}
PSX_STATIC_INIT(Shell_SkaterSelect2PLayoutInit);

void Shell_SkaterSelect2PReset() {
  GPreviewShown2P[0] = GPreviewShown2P[1] = 0;
  // Starts loading from between the two stored skaters, so that neither player's neighbourhood is
  // favoured.
  const s32 base = skater_select_2p_spool_base(Roster_StoredSkater(0, ROSTER_ROWS, 0), Roster_StoredSkater(1, ROSTER_ROWS, 1));
  preview_spool_reset(preview_spool_2p(), base);
  if (!preview_arena_present()) GPreviewAllSpooled2P = 1;
}

void Shell_UnloadPreviewSkaters2P() {
  // Needs the shown flags to know what is installed, so they are cleared after it.
  uninstall_players();
  GPreviewShown2P[0] = GPreviewShown2P[1] = 0;
  preview_spool_unload(preview_spool_2p());
}

// Returns the first player's slot once both have accepted, -1 for back, or 0 if frame_begins ends
// the loop. Player 0 is moved and drawn in full before player 1, and the buttons are read after
// the flip, so a choice shows from the next frame on.
s32 Shell_SkaterSelect2P() {
  shell_set_screen("skater select 2p");
  Screen sc;
  set_up(sc);
  s32 result = 0;
  for (;;) {
    if (!frame_begins()) break;
    continue_loading(preview_spool_2p());
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    for (s32 p = 0; p < 2; ++p) {
      Player& pl = sc.players[p];
      Shell_SwitchVRAMArena(ARENA_PREVIEW);
      PadBuffer_update(pl.pad);
      if (pl.skater) {
        // Two animation steps a frame, matching the two field waits in this loop; the one-player
        // loop has one of each.
        at::CSuper_UpdateAnim(pl.skater);
        at::CSuper_UpdateAnim(pl.skater);
      }
      carousel(sc, p);
      draw_preview(sc, p);
      draw_data(sc, p);
      draw_arrows(sc, p);
      Gfx2D_SwitchDepth(p);
      banner(sc, p);
      Gfx2D_SwitchDepth(p);
      if (shown(p))
        at::SetClippingBox(kWindowX[p], kWindowY, kWindowW, kWindowH);
      else
        at::SetClippingBox(0, 0, 640, 480);
      if (p == 0) {
        // The first field wait falls between the two players' halves, and the other buffer's table
        // is drawn there. The second wait comes just before the flip.
        at::Shell_WaitFieldFlip();
        draw_other_buffer();
      }
    }
    // The windows clip the models only: the texts, linked at the text layers below, draw anywhere.
    add_full_draw_area(kAboveTextLayers);
    Shell_AddFullDrawArea2();
    at::Shell_WaitFieldFlip();
    at::Screen_FlipFullOT();
    const s32 outcome = read_buttons(sc);
    if (outcome < 0) {
      result = -1;
      break;
    }
    if (outcome > 0) {
      store_choices();
      result = cursor(0);
      break;
    }
  }
  leave(sc);
  return result;
}

