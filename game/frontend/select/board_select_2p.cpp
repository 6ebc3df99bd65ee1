// The two-player board select: the one-player screen's deck, trucks and wheels columns, banner
// and attribute rows once per half of the screen, each player on their own pad. A player who has
// accepted sees "board chosen" in place of the columns until taking it back; the screen ends
// when both have accepted, or with back while neither has. Both players' pictures load in the
// background, one file at a time, the players taking turns.
#include <cstdio>
#include <initializer_list>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/board_columns.h"
#include "game/frontend/select/roster.h"
#include "game/frontend/select/select_internal.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "media/fileio/file_module.h"

namespace {

// Runs two copies of the column and banner state side by side, each fed by its own pad, in a loop
// that loads, draws both halves and then reads both players. Each player's accepted counter
// decides whether the columns or the "chosen" text is drawn and whether presses count. Sprites,
// the lock picture, the press delay and the single pending file are shared between the players, so
// a change to any of them affects both halves. The loop ends when both counters stand in the
// accepted range, or when back is pressed while both are still choosing.
constexpr const char* kFont = "mainf.fnt";
constexpr const char* kLockName = "b2lock01.bmp";
constexpr u32 kTextScale = 200, kChosenScale = 150;
constexpr s32 kRowY = 294, kRowStep = 22;
constexpr s32 kBannerY = 75, kBannerEraseY = 49, kBannerEraseH = 43, kScreenW = 640;
constexpr s32 kChosenY[2] = {180, 200}, kChosenEraseY = 150, kChosenEraseSize = 80;
constexpr u8 kTwoPlayerAttribute = 3;
// The accepted counter: 0 choosing, 1..3 accepting, 4 "board chosen" shown, 5 taking it back.
constexpr s32 CHOOSING = 0, CHOSEN_SHOWN = 4, TAKING_BACK = 5;

constexpr BoardGeometry kColumns[BOARD_COLUMNS] = {
    {119, 74, 146, 21, 9, 96}, {190, 76, 64, 8, 8, 62}, {209, 64, 56, 16, 12, 62}};

s32 column_x(s32 player, s32 column) {
  const s32 p = player & 1;
  return column == BOARD_DECK ? GBoard2PDeckX[p] : column == BOARD_TRUCKS ? GBoard2PTrucksX[p] : GBoard2PWheelsX[p];
}

// The counts are the same array for both players; the bases, progress, names and pictures are each
// player's own.
BoardLoad load_2p(s32 p) {
  return {GBoard2PColumnCount, GBoard2PColumnBase[p], GBoard2PColumnStep[p], GBoard2PColumnDone[p],
          GBoard2PFileNames[p], GBoard2PPictures[p]};
}

// The columns inside point at the Screen's shared highlights and frames and do not own them; only
// the erase sprite and the pad buffer belong to the player.
struct Player {
  BoardPlayer b{};
  s32 skater = 0;
  s32 accepted = CHOOSING;
  EraseSprite* chosen = nullptr;
  PadBuffer* pad = nullptr;
};

struct Screen {
  Player players[2];
  Sprite* frames[BOARD_COLUMNS]{};
  Sprite* highlights[BOARD_COLUMNS]{};
  Sprite* bars[5]{};
  Sprite* row_under[BOARD_ROWS]{};
  Sprite* banner_under[2]{};
};

Screen* running = nullptr;

// True for 1 to 4. A player taking the choice back, at 5, no longer counts.
bool has_accepted(const Player& pl) { return pl.accepted > CHOOSING && pl.accepted < TAKING_BACK; }

void banner_text(Player& pl, s32 p) {
  BoardPlayer& b = pl.b;
  const SRosterBoard& board = roster_row(pl.skater).boards[b.deck & 7];
  if (Roster_BoardLocked(pl.skater, b.deck))
    std::snprintf(b.banner.text, sizeof b.banner.text, "Get %d tapes", s32(board.tapes_needed & 0xFF));
  else
    std::snprintf(b.banner.text, sizeof b.banner.text, "%s", Roster_Text(board.name));
  Mess_SetCurrentFont(const_cast<char*>(kFont));
  Mess_SetFontScale(kTextScale);
  // The first player's text comes in from beyond the left edge and the second's from the right
  // edge, so the second player's step is negative.
  const s32 start = p == 0 ? -Mess_TextWidth(b.banner.text) : kScreenW;
  board_banner_place(b.banner, kBannerY, start, GBoard2PBannerX[p & 1]);
}

void draw_rows(Screen& s, s32 p) {
  const Player& pl = s.players[p];
  const SRosterRecord& r = roster_row(pl.skater);
  const s32 x0 = GBoard2PRowsX[p];
  for (s32 i = 0; i < BOARD_ROWS; ++i) {
    const s32 y = kRowY + kRowStep * i;
    if (s.row_under[i]) Sprite_draw(s.row_under[i], x0, y, 0, -1, -1, -1);
    const bool turn = i == BOARD_ROWS - 1;
    Sprite* bar = turn ? s.bars[4] : s.bars[i];
    // The first four rows show the skater's own attributes and the last the trucks' turn value.
    // There is no board bonus here, unlike on the one-player screen.
    const s32 n = turn ? Roster_TruckTurn(GTruckTurn2P, u8(pl.b.trucks)) : r.attributes[i];
    board_draw_bar(bar, x0, y, n);
  }
}

void draw_chosen(Player& pl, s32 p) {
  const s32 x = GBoard2PAcceptedX[p];
  // Made once, before the words are first drawn, so that it can put back the background without
  // them. It covers 40 pixels to each side of the text's centre.
  if (!pl.chosen) pl.chosen = EraseSprite_New(x - kChosenEraseSize / 2, kChosenEraseY, kChosenEraseSize, kChosenEraseSize);
  Mess_SetFontScale(kChosenScale);
  select_screen::draw_text(kFont, x, kChosenY[0], "board", select_screen::kGold, TEXT_CENTRE);
  select_screen::draw_text(kFont, x, kChosenY[1], "chosen", select_screen::kGold, TEXT_CENTRE);
  // The banner is drawn with whatever scale, colour and alignment are current, so the screen's
  // usual ones are put back.
  Mess_SetFontScale(kTextScale);
  Mess_SetRGB(128, 128, 128, 0);
  Mess_SetTextJustify(TEXT_LEFT);
}

void draw_player(Screen& s, s32 p) {
  Player& pl = s.players[p];
  BoardPlayer& b = pl.b;
  // The background is restored before the columns are drawn again in the same frame, or the words
  // would be left on the screen. Choosing starts again from here.
  if (pl.accepted == TAKING_BACK) {
    if (pl.chosen) EraseSprite_restore(pl.chosen);
    select_screen::drop(pl.chosen);
    pl.accepted = CHOOSING;
  }
  // The columns go on being drawn at 1 to 3, for three frames after accepting.
  if (pl.accepted < CHOSEN_SHOWN)
    board_draw_columns(b);
  else
    draw_chosen(pl, p);
  if (b.banner.state != BANNER_REST && b.banner.state != BANNER_HOLD) {
    if (s.banner_under[p]) Sprite_draw(s.banner_under[p], GBoard2PBannerEraseX[p], kBannerEraseY, 0, -1, -1, -1);
    Mess_SetCurrentFont(const_cast<char*>(kFont));
    Mess_DrawText(b.banner.x, b.banner.y, b.banner.text, 0, 0, 256, false);
  }
  if (b.rows_count != 0) {
    if (b.rows_count > 0) --b.rows_count;
    draw_rows(s, p);
  }
}

void player_input(Player& pl, s32 p) {
  BoardPlayer& b = pl.b;
  if (board_column_step(b) == BOARD_TRUCKS) b.rows_count = -1;  // from now on every frame
  // Accepting sets 1, and the next three frames raise it to 4, where the text takes over. From
  // there it waits for the back button.
  if (pl.accepted > CHOOSING && pl.accepted < CHOSEN_SHOWN) ++pl.accepted;
  if (b.mode == BoardMode::idle) {
    // One delay serves both players. A press by either sets it to 3 and each idle player takes one
    // off per frame, so with both idle it is back at 1 after a single frame.
    if (GBoard2PPressDelay > 1) {
      --GBoard2PPressDelay;
    } else if (pl.accepted >= CHOSEN_SHOWN) {
      // Presses made while "board chosen" shows are thrown away, so they do not move the columns
      // once the choice is taken back.
      PadBuffer_reset(pl.pad);
    } else if (pl.accepted == CHOOSING) {
      if (const u32 press = PadBuffer_getPress(pl.pad); press && board_take_press(b, press))
        GBoard2PPressDelay = BOARD_PRESS_DELAY;
    }
  }
  bool settled = false;
  if (board_banner_step(b.banner, &settled)) banner_text(pl, p);
  if (settled) b.rows_count = 2;
}

void accept(Player& pl, s32 p) {
  // Consumes the press, so holding the button does not accept again on the next frame.
  Pad_ClearTriggers(&Controls[p]);
  BoardPlayer& b = pl.b;
  // What the columns rest on once a scroll has ended; a running deck scroll is turned back.
  const bool locked = Roster_BoardLocked(pl.skater, b.deck);
  // The stored deck is the one whose lock was checked, so the pictures go back to it instead of
  // coming to rest on a neighbour. A player who has already accepted is not turned back again.
  if (!locked && pl.accepted == CHOOSING) board_turn_back(b);
  const u8 trucks = u8(board_resting_item(b, BOARD_TRUCKS));
  u8* attributes = p == 0 ? Player1Attributes : Player2Attributes;
  // Every attribute gets the same value for both players, and then the fifth is replaced by the
  // turn value of the chosen trucks.
  for (s32 k = 0; k < ROSTER_ATTRIBUTES; ++k) attributes[k] = kTwoPlayerAttribute;
  attributes[4] = u8(Roster_TruckTurn(GTruckTurn2P, trucks));
  if (locked) {
    front_sound(SOUND_REFUSED);
    return;
  }
  board_store_choices(b, p);
  // Accepting again stores the same choices once more but neither sounds nor restarts the counter.
  if (pl.accepted != CHOOSING) return;
  front_sound(SOUND_ACCEPT);
  pl.accepted = 1;
}

// -1 back out of the screen, 1 both accepted, 0 go on.
s32 read_buttons(Screen& s) {
  for (s32 p = 0; p < 2; ++p) {
    Player& pl = s.players[p];
    if (Controls[p].button[PAD_ACCEPT].pressed) accept(pl, p);
    SButton& back = Controls[p].button[PAD_BACK];
    if (!back.pressed) continue;
    // Consumed even when it has no effect: during the three accepting frames, or when this player
    // is choosing and the other has accepted.
    back.pressed = 0;
    if (pl.accepted == CHOSEN_SHOWN) {
      front_sound(SOUND_BACK);
      // The change is only marked here; draw_player restores the background and returns the
      // counter to 0 on the next frame.
      pl.accepted = TAKING_BACK;
    } else if (pl.accepted == CHOOSING && s.players[1 - p].accepted == CHOOSING) {
      front_sound(SOUND_BACK);
      return -1;
    }
  }
  // Counts from 1 on are enough, so the screen can end before the last player to accept is shown
  // as chosen.
  return has_accepted(s.players[0]) && has_accepted(s.players[1]) ? 1 : 0;
}

void set_up(Screen& s, s32 skater) {
  Shell_SetupScreen(10);
  Shell_CompactFiles();
  LoadBMPToScreen(Shell_TakeFile("select2b.bmp"));
  shell_clear_presses();
  Pack_DefragmentFully();
  Mess_SetCurrentFont(const_cast<char*>(kFont));
  Mess_SetFontScale(kTextScale);
  Mess_SetRGB(128, 128, 128, 0);
  Mess_SetTextJustify(TEXT_LEFT);
  // Both skaters must be known before Shell_LoadBoardParts2P, which names each player's deck
  // pictures.
  GBoard2PSkater[0] = skater;
  GBoard2PSkater[1] = Player2Skater;
  // The frames' and rows' captures are made at the first player's places and drawn at either's.
  for (s32 c = 0; c < BOARD_COLUMNS; ++c) {
    const BoardGeometry& g = kColumns[c];
    s.frames[c] = Sprite_NewCapture(column_x(0, c), g.y, g.w, g.h, 0, 64, g.slice_h);
    char name[16];
    std::snprintf(name, sizeof name, "Box2_0%d.bmp", c + 1);
    s.highlights[c] = Sprite_New(name, 1, 64, 128);
  }
  board_new_bars(s.bars);
  for (s32 i = 0; i < BOARD_ROWS; ++i)
    s.row_under[i] = Sprite_NewCapture(GBoard2PRowsX[0], kRowY + kRowStep * i, 200, 20, 1, 64, 64);
  // Unlike the rows, each player's banner strip has its own place and width, so it is captured
  // separately.
  for (s32 p = 0; p < 2; ++p)
    s.banner_under[p] = Sprite_NewCapture(GBoard2PBannerEraseX[p], kBannerEraseY, GBoard2PBannerEraseW[p], kBannerEraseH, 1, 64, 64);
  for (s32 p = 0; p < 2; ++p) s.players[p].pad = select_screen::new_pad_buffer(p);
  Shell_StartFileSet(3);
  Shell_LoadBoardParts2P();
  for (s32 p = 0; p < 2; ++p) {
    Player& pl = s.players[p];
    pl.skater = GBoard2PSkater[p];
    BoardPlayer& b = pl.b;
    for (s32 c = 0; c < BOARD_COLUMNS; ++c) {
      const BoardGeometry& g = kColumns[c];
      BoardColumn& col = b.columns[c];
      // Built after the loader's setup, which fills in the counts and bases read here.
      col = BoardColumn{column_x(p, c), g.y, g.w, g.h, g.pic_x, g.pic_y, GBoard2PColumnCount[c], GBoard2PPictures[p][c],
                        {}, s.highlights[c], s.frames[c]};
      board_column_start(col, GBoard2PColumnBase[p][c]);
    }
    b.deck = GBoard2PColumnBase[p][BOARD_DECK];
    b.trucks = GBoard2PColumnBase[p][BOARD_TRUCKS];
    b.lock_picture = psx_ptr<SlicedImage>(GBoard2PLockPicture);
    b.lock_x = kColumns[BOARD_DECK].pic_x, b.lock_y = kColumns[BOARD_DECK].pic_y;
    b.clip_x = 3, b.clip_y = 5;
    // Gives the banner its text, position and step; board_player_begin then sets only the state in
    // which it waits and slides.
    banner_text(pl, p);
    board_player_begin(b);
  }
}

void tear_down(Screen& s) {
  at::Screen_ClearScreen();
  select_unload_pack("Equip2.pre");
  for (Player& pl : s.players) {
    select_screen::drop(pl.chosen);
    select_screen::drop(pl.pad);
  }
  // Both players' columns point at these sprites, so they are dropped once here and not through
  // the columns.
  for (Sprite*& sp : s.frames) select_screen::drop(sp);
  for (Sprite*& sp : s.highlights) select_screen::drop(sp);
  for (Sprite*& sp : s.bars) select_screen::drop(sp);
  for (Sprite*& sp : s.row_under) select_screen::drop(sp);
  for (Sprite*& sp : s.banner_under) select_screen::drop(sp);
  Shell_FreeBoardParts2P();
}

}  // namespace

bool board_select_2p_view(s32 player, BoardSelectView* out) {
  if (!running || player < 0 || player > 1) return false;
  const Player& pl = running->players[player];
  board_view(pl.b, out);
  // board_view has set these two fields to their one-player defaults, so they are filled in after
  // it.
  out->accepted = pl.accepted;
  out->chosen_shown = pl.chosen != nullptr;
  return true;
}

void Shell_LoadBoardParts2P() {
  // The count array is shared, so the second pass writes the same counts again; everything else in
  // the loop is per player.
  for (s32 p = 0; p < 2; ++p) {
    BoardLoad l = load_2p(p);
    board_load_reset(l);
    board_stored_bases(GBoard2PColumnBase[p], p);
    board_name_items(GBoard2PFileNames[p], GBoard2PSkater[p], true);
    GBoard2PLoadColumn[p] = BOARD_WHEELS;  // the deck column comes first
    GBoard2PLoadBuffer[p] = 0;
  }
  GBoard2PPressDelay = 1;
  GBoard2PLoadPlayer = 1;  // the first player asks first
  GBoard2PLoadItem = 0;
  GBoard2PAllLoaded = 0;
  GBoard2PLockPicture = psx_addr(board_load_now(kLockName));
}

void Shell_LoadBoardPartStep2P() {
  if (GBoard2PPressDelay != 1 || FileIO_LoadState) return;
  // One file is pending at a time, so the item word is always its own: it is decoded before the
  // other player asks for the next.
  const s32 p = GBoard2PLoadPlayer & 1;
  const s32 column = GBoard2PLoadColumn[p], item = GBoard2PLoadItem;
  if (GBoard2PLoadBuffer[p]) {
    // An item outside the name table is still decoded, because that is what releases the buffer,
    // but its picture is deleted instead of stored.
    const bool known = column >= 0 && column < BOARD_COLUMNS && item >= 0 && item < WHEEL_COLUMN_ITEMS;
    u32 picture = board_decode(GBoard2PLoadBuffer[p], known ? GBoard2PFileNames[p][column][item] : "(picture)");
    if (known)
      GBoard2PPictures[p][column][item] = picture;
    else if (picture)
      vdelete<VTABLE_AT_FRONT_END>(psx_ptr<SlicedImage>(picture));
  }
  // If player 0 made the last request, player 1 is asked first and player 0 only when player 1 has
  // nothing left. The turns alternate until one player is finished, and then the other gets each
  // request.
  for (s32 q : {1 - p, p}) {  // the other player first
    BoardLoad l = load_2p(q);
    s32 next_column = GBoard2PLoadColumn[q], next_item = 0;
    u32 buffer = 0;
    // A missing file also counts as a request: it uses up this player's turn and leaves the buffer
    // 0, so nothing is decoded on the next call.
    if (!board_request(l, next_column, next_item, buffer)) continue;
    GBoard2PLoadPlayer = q;
    GBoard2PLoadColumn[q] = next_column;
    GBoard2PLoadItem = next_item;
    GBoard2PLoadBuffer[q] = buffer;
    return;
  }
  // Reached only when both players have no request left. The file requested last was decoded
  // above, so no buffer is pending.
  GBoard2PAllLoaded = 1;
}

void Shell_FreeBoardParts2P() {
  // board_free_pictures waits for a running load before freeing, whichever player's buffer it is
  // reading into.
  for (s32 p = 0; p < 2; ++p) {
    BoardLoad l = load_2p(p);
    u32 buffer = GBoard2PLoadBuffer[p];
    board_free_pictures(l, buffer);
    GBoard2PLoadBuffer[p] = 0;
  }
  if (GBoard2PLockPicture) vdelete<VTABLE_AT_FRONT_END>(psx_ptr<SlicedImage>(GBoard2PLockPicture));
  GBoard2PLockPicture = 0;
}

s32 Shell_BoardSelect2P(s32 skater) {
  shell_set_screen("board-select-2p");
  Screen s;
  running = &s;
  set_up(s, skater);
  s32 result = 0;
  for (;;) {
    // The result is still 0 here, since any other value ends the loop at once.
    if (!select_screen::frame_begins()) break;  // the reset: 0
    if (!GBoard2PAllLoaded) {
      Shell_LoadBoardPartStep2P();
    } else {
      if (GBoard2PLockPicture) SlicedImage_unpack(psx_ptr<SlicedImage>(GBoard2PLockPicture));
      Shell_ContinueLoading();
    }
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    for (s32 p = 0; p < 2; ++p) draw_player(s, p);
    at::Screen_FlipWithHook();
    for (s32 p = 0; p < 2; ++p) {
      PadBuffer_update(s.players[p].pad);
      player_input(s.players[p], p);
    }
    // Read after both players' input, so a counter set to 1 here is first raised on the next frame
    // and both players are judged on the same frame's state.
    result = read_buttons(s);
    if (result != 0) break;
  }
  // Cleared before teardown, so board_select_2p_view does not read players whose sprites and
  // pictures are being freed.
  running = nullptr;
  tear_down(s);
  return result;
}
