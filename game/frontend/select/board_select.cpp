// The one-player board select: deck, trucks and wheels columns whose pictures load in the
// background, the banner with the highlighted deck's name or what unlocks it, the attribute rows
// with the board's bonus and the trucks' turn value; accept stores the choices and the player's
// attribute record.
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/board_columns.h"
#include "game/frontend/select/roster.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "media/fileio/file_module.h"

namespace {

// Runs the one-player screen as a loop that loads, draws, and then reads input, until the player
// accepts an unlocked deck, backs out or the attract flag is raised. Setup builds a Screen on the
// stack and starts the column slots from the stored choices; the loader's progress lives in
// globals, so one file can be handled per frame between draws. The press delay ties the two
// together, since loading waits until a move has finished. The banner and rows are redrawn only
// while they change, each over a captured piece of background that wipes out the previous drawing.
constexpr s32 MODE_CAREER = 1;
constexpr s32 kRowX = 398, kRowY = 116, kRowStep = 24;
constexpr s32 kBannerY = 71, kBannerTarget = 117;
constexpr const char* kLockName = "b1lock01.bmp";

constexpr s32 kColumnX[BOARD_COLUMNS] = {144, 289, 429};
constexpr BoardGeometry kColumns[BOARD_COLUMNS] = {
    {117, 127, 280, 31, 12, 96}, {261, 155, 134, 13, 17, 62}, {273, 118, 110, 27, 23, 62}};

// Holds only pointers into the global arrays, so it can be built afresh for each call while the
// loading progress carries on.
BoardLoad load_1p() {
  return {GBoardColumnCount, GBoardColumnBase, GBoardColumnStep, GBoardColumnDone, GBoardFileNames, GBoardPictures};
}

// The column highlights and frames are owned through the player's columns; tear_down deletes them
// from there along with the sprites held here.
struct Screen {
  BoardPlayer p{};
  s32 skater = 0;
  s32 unlocked = 0;  // the skater's unlocked board level
  Sprite* bars[5]{};
  Sprite* row_under[BOARD_ROWS]{};
  Sprite* banner_under = nullptr;
  PadBuffer* pad = nullptr;
  s32 base[BOARD_ROWS]{}, bonus[BOARD_ROWS]{}, extra[BOARD_ROWS]{};
};

// Points at the Screen on Shell_BoardSelect's stack, so it is set after setup and cleared before
// teardown.
Screen* running = nullptr;

const SRosterBoard& board(const Screen& s, s32 j) { return roster_row(s.skater).boards[j & 7]; }

// Remakes the text for the current deck choice and sends the banner back to its start, a full text
// width left of the screen's edge. The font is chosen before the width is measured.
void banner_text(Screen& s) {
  const SRosterBoard& b = board(s, s.p.deck);
  char* text = s.p.banner.text;
  const u32 size = sizeof s.p.banner.text;
  if (Roster_BoardLocked(s.skater, s.p.deck)) {
    if (GameMode == MODE_CAREER)
      std::snprintf(text, size, "Get %d tapes to unlock", s32(b.tapes_needed & 0xFF));
    else
      std::snprintf(text, size, "%s", "Unlock in career mode");
  } else {
    std::snprintf(text, size, "%s", Roster_Text(b.name));
  }
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
  board_banner_place(s.p.banner, kBannerY, -Mess_TextWidth(text), kBannerTarget);
}

// The solid bonus comes from the board at the skater's unlocked level, whichever deck is
// highlighted. A deck above that level adds only what it has beyond it: 4 against an unlocked 2
// gives an extra of 2. The fifth row has no base, just the turn value of the trucks.
void recompute_rows(Screen& s) {
  const SRosterRecord& r = roster_row(s.skater);
  const SRosterBoard& unlocked = r.boards[s.unlocked];
  const SRosterBoard& shown = board(s, s.p.deck);
  for (s32 k = 0; k < 4; ++k) {
    s.base[k] = r.attributes[k];
    s.bonus[k] = unlocked.attributes[k];
    const s32 extra = shown.attributes[k] - unlocked.attributes[k];
    s.extra[k] = s.p.deck > s.unlocked && extra > 0 ? extra : 0;
  }
  s.base[4] = 0;
  s.bonus[4] = Roster_TruckTurn(GTruckTurn1P, u8(s.p.trucks));
  s.extra[4] = 0;
}

void draw_rows(Screen& s) {
  for (s32 i = 0; i < BOARD_ROWS; ++i) {
    const s32 y = kRowY + kRowStep * i;
    if (s.row_under[i]) Sprite_draw(s.row_under[i], kRowX, y, 0, -1, -1, -1);
    // Each bar starts where the one before it ended, so base, bonus and faded extra read as one
    // line. A base of 5 and a bonus of 2 put the extra at 398 + 7 * 15 = 503.
    s32 x = kRowX;
    if (i < 4) x = board_draw_bar(s.bars[i], x, y, s.base[i]);
    x = board_draw_bar(s.bars[4], x, y, s.bonus[i]);
    if (s.p.deck > s.unlocked) board_draw_bar(s.bars[4], x, y, s.extra[i], true);
  }
}

void set_up(Screen& s, s32 skater) {
  Shell_SetupScreen(9);
  Shell_CompactFiles();
  LoadBMPToScreen(Shell_TakeFile("select_b.bmp"));
  shell_clear_presses();
  Pack_DefragmentFully();
  Mess_SetRGB(128, 128, 128, 0);
  Mess_SetFontScale(256);
  Mess_SetTextJustify(TEXT_LEFT);
  // The global has to be set before Shell_LoadBoardParts, which names the deck pictures for this
  // skater.
  s.skater = GBoardSelectSkater = skater;
  s.unlocked = Roster_UnlockedBoardLevel(skater);
  BoardPlayer& p = s.p;
  for (s32 c = 0; c < BOARD_COLUMNS; ++c) {
    const BoardGeometry& g = kColumns[c];
    const s32 x = kColumnX[c];
    BoardColumn& col = p.columns[c];
    // The count stays 0 for now, because the loader's reset fills in the counts further down;
    // board_column_start must wait for them.
    col = BoardColumn{x, g.y, g.w, g.h, g.pic_x, g.pic_y, 0, GBoardPictures[c], {}, nullptr, nullptr};
    // Captured while the screen holds just the background picture, so that drawing it later wipes
    // the window clean.
    col.frame = Sprite_NewCapture(x, g.y, g.w, g.h, 0, 64, g.slice_h);
    char name[16];
    std::snprintf(name, sizeof name, "Box1_0%d.bmp", c + 1);
    col.highlight = Sprite_New(name, 1, 64, 128);
  }
  board_new_bars(s.bars);
  for (s32 i = 0; i < BOARD_ROWS; ++i) s.row_under[i] = Sprite_NewCapture(kRowX, kRowY + kRowStep * i, 200, 20, 1, 64, 64);
  s.banner_under = Sprite_NewCapture(0, 49, 585, 43, 1, 64, 64);
  s.pad = PadBuffer_PadBuffer(static_cast<PadBuffer*>(at::CClass_New(sizeof(PadBuffer))), -1);
  Shell_StartFileSet(3);
  Shell_LoadBoardParts();
  for (s32 c = 0; c < BOARD_COLUMNS; ++c) {
    p.columns[c].count = GBoardColumnCount[c];
    board_column_start(p.columns[c], GBoardColumnBase[c]);
  }
  p.deck = GBoardColumnBase[BOARD_DECK];
  p.trucks = GBoardColumnBase[BOARD_TRUCKS];
  p.lock_picture = psx_ptr<SlicedImage>(GBoardLockPicture);
  p.lock_x = 31, p.lock_y = 12;
  p.clip_x = 6, p.clip_y = 9;
  recompute_rows(s);
  banner_text(s);
  board_player_begin(p);
}

void tear_down(Screen& s) {
  at::Screen_ClearScreen();
  select_unload_pack("Equip1.pre");
  vdelete<VTABLE_AT_FRONT_END>(s.pad);
  for (Sprite* sp : s.bars) vdelete<VTABLE_AT_FRONT_END>(sp);
  for (Sprite* sp : s.row_under) vdelete<VTABLE_AT_FRONT_END>(sp);
  vdelete<VTABLE_AT_FRONT_END>(s.banner_under);
  for (BoardColumn& c : s.p.columns) {
    vdelete<VTABLE_AT_FRONT_END>(c.frame);
    vdelete<VTABLE_AT_FRONT_END>(c.highlight);
  }
  Shell_FreeBoardParts();
  Shell_CompactFiles();
  Pack_DefragmentFully();
}

void frame_input(Screen& s) {
  BoardPlayer& p = s.p;
  const s32 ended = board_column_step(p);
  // The turn row follows the trucks, so it must be redrawn after they scroll. The -1 holds until a
  // banner settles and sets the count to 2.
  if (ended == BOARD_TRUCKS) p.rows_count = -1;  // from now on every frame
  if (p.mode == BoardMode::idle) {
    // After a press the delay is 3 and falls only on idle frames, so two of them pass before
    // another press is taken. The loader stands still until the delay is back at 1.
    if (GBoardPressDelay > 1) {
      --GBoardPressDelay;
    } else if (const u32 press = PadBuffer_getPress(s.pad); press && board_take_press(p, press)) {
      GBoardPressDelay = BOARD_PRESS_DELAY;
    }
  }
  bool settled = false;
  // Comes after the column step, so a deck scroll that has just ended is already in the choice
  // when the text is made.
  if (board_banner_step(p.banner, &settled)) banner_text(s);
  if (settled) p.rows_count = 2;
}

}  // namespace

bool board_select_view(BoardSelectView* out) {
  if (!running) return false;
  board_view(running->p, out);
  return true;
}

void Shell_LoadBoardParts() {
  BoardLoad l = load_1p();
  board_load_reset(l);
  GBoardPressDelay = 1;
  board_stored_bases(GBoardColumnBase, 0);
  board_name_items(GBoardFileNames, GBoardSelectSkater, false);
  GBoardLoadColumn = BOARD_WHEELS;  // the deck column comes first
  GBoardLoadItem = 0;
  GBoardLoadBuffer = 0;
  GBoardAllLoaded = 0;
  GBoardLockPicture = psx_addr(board_load_now(kLockName));
}

void Shell_LoadBoardPartStep() {
  // Nothing is touched while a move or its delay is running, nor while a file is still being read
  // into the buffer.
  if (GBoardPressDelay != 1 || FileIO_LoadState) return;
  BoardLoad l = load_1p();
  // The column and item words still name the finished request, so decoding must come before
  // board_request replaces them. A request for a missing file left no buffer, and there is nothing
  // to decode.
  if (GBoardLoadBuffer)
    GBoardPictures[GBoardLoadColumn][GBoardLoadItem] =
        board_decode(GBoardLoadBuffer, l.names[GBoardLoadColumn][GBoardLoadItem]);
  s32 column = GBoardLoadColumn, item = GBoardLoadItem;
  u32 buffer = 0;
  if (!board_request(l, column, item, buffer)) GBoardAllLoaded = 1;
  GBoardLoadColumn = column;
  GBoardLoadItem = item;
  GBoardLoadBuffer = buffer;
}

void Shell_FreeBoardParts() {
  BoardLoad l = load_1p();
  u32 buffer = GBoardLoadBuffer;
  board_free_pictures(l, buffer);
  GBoardLoadBuffer = 0;
  if (GBoardLockPicture) vdelete<VTABLE_AT_FRONT_END>(psx_ptr<SlicedImage>(GBoardLockPicture));
  GBoardLockPicture = 0;
}

s32 Shell_BoardSelect(s32 skater) {
  shell_set_screen("board-select");
  Screen s;
  set_up(s, skater);
  // Set once the screen is complete, so board_select_view cannot see it half built.
  running = &s;
  s32 result = 0;
  for (;;) {
    Shell_SetMusic();
    Pad_Update();
    Shell_IdleTimeout();
    if (GAttractFlag) {
      result = 1;
      break;
    }
    at::Game_FrameHook();
    if (!GBoardAllLoaded) {
      Shell_LoadBoardPartStep();
    } else {
      // The rest of the shell's loading is continued only after the last board picture has been
      // requested and decoded.
      if (s.p.lock_picture) SlicedImage_unpack(s.p.lock_picture);
      Shell_ContinueLoading();
    }
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    board_draw_columns(s.p);
    // At rest or on hold the banner is not drawn again. While it moves, the captured strip goes
    // first to wipe the text from its last position.
    if (s.p.banner.state != BANNER_REST && s.p.banner.state != BANNER_HOLD) {
      if (s.banner_under) Sprite_draw(s.banner_under, 0, 49, 0, -1, -1, -1);
      Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
      Mess_DrawText(s.p.banner.x, s.p.banner.y, s.p.banner.text, 0, 0, 256, false);
    }
    if (s.p.rows_count != 0) {
      recompute_rows(s);
      // Positive counts run down to 0 and stop the drawing; a negative count is left alone and
      // keeps it going.
      if (s.p.rows_count > 0) --s.p.rows_count;
      draw_rows(s);
    }
    at::Screen_FlipWithHook();
    PadBuffer_update(s.pad);
    frame_input(s);
    if (front_pressed(PAD_ACCEPT)) {
      shell_clear_presses();
      // The recorded attributes are those of the unlocked level's board, not of the highlighted
      // deck.
      const SRosterBoard& level = board(s, s.unlocked);
      for (s32 k = 0; k < 4; ++k) Player1Attributes[k] = u8(level.attributes[k]);
      // The trucks whose turn value is recorded are the ones stored: where a running scroll ends.
      Player1Attributes[4] = u8(Roster_TruckTurn(GTruckTurn1P, u8(board_resting_item(s.p, BOARD_TRUCKS))));
      // The deck choice changes only when a scroll ends, so the deck checked here is also the one
      // that board_store_choices writes.
      if (!Roster_BoardLocked(s.skater, s.p.deck)) {
        front_sound(SOUND_ACCEPT);
        board_store_choices(s.p, 0);
        result = 1;
        break;
      }
      front_sound(SOUND_REFUSED);
    }
    if (front_pressed(PAD_BACK)) {
      front_sound(SOUND_BACK);
      shell_clear_presses();
      result = -1;
      break;
    }
  }
  running = nullptr;
  tear_down(s);
  return result;
}
