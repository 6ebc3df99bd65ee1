// The board selects' columns, their focus and scrolls, the banner's slide, and the background
// loader of the columns' pictures.
#include <cstdio>
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/text/text.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/board_columns.h"
#include "game/frontend/select/roster.h"
#include "game/play/career/career.h"
#include "game/frontend/shell/shell_frame.h"
#include "media/fileio/file_module.h"
#include "runtime/debug/drawn_text.h"
#include "runtime/log/log.h"

namespace {

// Moves, draws and loads the picture columns for one player at a time. A screen calls
// board_take_press while the player's mode is idle, then board_column_step once a frame to carry
// the move out, with board_banner_step after it so that new banner text is made from the deck the
// scroll has settled on. Loading is separate: board_request starts a file, board_decode turns it
// into a picture word, and drawing polls those words, so a slot shows its picture from the first
// draw after decoding. BoardPlayer keeps the state between frames, while BoardLoad is a set of
// pointers to arrays that outlive it.
constexpr s32 kSliceW = 128, kSliceH = 128;
constexpr s32 SOUND_SCROLL_DECK = 149;  // 150 trucks, 151 wheels

// Undoes the pack made by serve. The column's picture word still holds the image, so it can be
// served again later.
void release(BoardSlot& s) {
  if (s.picture) SlicedImage_unpack(s.picture);
  s.picture = nullptr;
}

// A slot takes its item's picture once it is loaded; false when it has none.
bool serve(BoardColumn& c, BoardSlot& s) {
  if (s.picture) return true;
  // The word is 0 until the item is decoded and stays 0 if its file is missing, so the question is
  // asked again on each draw.
  if (s.item < 0 || s.item >= c.count || !c.pictures[s.item]) return false;
  s.picture = psx_ptr<SlicedImage>(c.pictures[s.item]);
  SlicedImage_pack(s.picture);
  return true;
}

void draw_slot(BoardPlayer& p, s32 column, BoardSlot& s, bool immediate) {
  BoardColumn& c = p.columns[column];
  if (serve(c, s)) {
    SlicedImage_draw(s.picture, s.x + c.pic_x, s.y + c.pic_y, 0, -1, -1, -1, 0, immediate);
  } else if (column == BOARD_DECK && p.lock_picture) {
    SlicedImage_draw(p.lock_picture, s.x + p.lock_x, s.y + p.lock_y, 0, -1, -1, -1, 0, immediate);
  }
  // A trucks or wheels slot whose picture is not loaded yet shows nothing this frame.
}

}  // namespace

// Equal heights give slot 0. While pictures move up, the upper slot is the one leaving; while they
// move down, it is the one arriving.
s32 board_visible(const BoardColumn& c) { return c.slots[1].y < c.slots[0].y ? 1 : 0; }

// The column's count must be set first, because the second item wraps by it: starting at item 2 of
// 3 trucks puts item 0 below.
void board_column_start(BoardColumn& c, s32 item) {
  c.slots[0] = {item, c.x, c.y, nullptr};
  c.slots[1] = {wrap_index(item + 1, c.count), c.x, c.y + c.h, nullptr};
}

s32 board_stored_choice(u8 stored, s32 count, s32 fallback) { return stored < count ? stored : fallback; }

void board_draw_columns(BoardPlayer& p) {
  for (s32 k = 1; k <= BOARD_COLUMNS; ++k) {
    // Counting from 1 to 3 leaves the focused column for last: with focus 1 the order is 2, 0, 1.
    const s32 column = (p.focus + k) % BOARD_COLUMNS;
    BoardColumn& c = p.columns[column];
    if (column == p.focus) {
      if (c.highlight) Sprite_draw(c.highlight, c.x, c.y, 0, -1, -1, -1);
      // In mid-scroll both slots hang over the window's edges, so they are cut to the window less
      // its inset on each side: 127 wide with an inset of 6 leaves 115. The full screen is
      // restored afterwards for whatever is drawn next.
      at::SetClippingBox(c.x + p.clip_x, c.y + p.clip_y, c.w - 2 * p.clip_x, c.h - 2 * p.clip_y);
      for (BoardSlot& s : c.slots) draw_slot(p, column, s, false);
      at::SetClippingBox(0, 0, 640, 480);
    } else if (p.mode == BoardMode::change) {
      if (c.frame) Sprite_draw(c.frame, c.x, c.y, 0, -1, -1, -1);
      draw_slot(p, column, c.slots[board_visible(c)], true);
    } else {
      draw_slot(p, column, c.slots[board_visible(c)], false);
    }
  }
}

s32 board_column_step(BoardPlayer& p) {
  if (p.mode == BoardMode::change) {
    --p.counter;
    // A left or right press starts the counter at 4, so the focus moves on the first frame of the
    // change. board_player_begin starts it at 3 with direction 0, which passes this by and just
    // lets the mode run out.
    if (p.counter == BOARD_CHANGE_FRAMES - 1 && p.direction) {
      p.focus = wrap_index(p.focus + p.direction, BOARD_COLUMNS);
      board_banner_hold(p.banner);
    }
    if (p.counter <= 0) p.mode = BoardMode::idle;
    return -1;
  }
  if (p.mode != BoardMode::scroll) return -1;
  BoardColumn& c = p.columns[p.focus];
  for (BoardSlot& s : c.slots) s.y += p.step;
  if (--p.counter > 0) return -1;
  // The step is a whole number, so ten frames can fall short: a column 134 high moves 13 a frame,
  // 130 in all. Both slots are therefore set to exact rest positions here, or the error would add
  // up from scroll to scroll.
  const s32 upper = c.slots[1].y < c.slots[0].y ? 1 : 0;
  BoardSlot& up = c.slots[upper];
  BoardSlot& low = c.slots[1 - upper];
  const s32 by = p.step < 0 ? 1 : -1;
  if (p.step < 0) {
    // The slot that left the window goes below it and takes the item after the one now showing:
    // slots with items 3 and 4 become 5 and 4. Its picture belongs to the old item and has to be
    // released.
    up.y = c.y + c.h;
    up.item = wrap_index(up.item + 2, c.count);
    release(up);
    low.y = c.y;
  } else {
    up.y = c.y;
    low.y = c.y + c.h;
  }
  if (!p.keep_choice) {
    if (p.focus == BOARD_DECK) p.deck = wrap_index(p.deck + by, c.count);
    if (p.focus == BOARD_TRUCKS) p.trucks = wrap_index(p.trucks + by, c.count);
  }
  p.keep_choice = false;
  p.mode = BoardMode::idle;
  return p.focus;
}

// Overwrites the mode, counter and step without looking at them, so it is to be called only while
// the mode is idle.
bool board_take_press(BoardPlayer& p, u32 press) {
  if (press == PRESS_LEFT || press == PRESS_RIGHT) {
    front_sound(SOUND_MOVE);
    p.mode = BoardMode::change;
    p.direction = press == PRESS_LEFT ? -1 : 1;
    p.counter = BOARD_CHANGE_FRAMES;
    return true;
  }
  if (press != PRESS_UP && press != PRESS_DOWN) return false;
  BoardColumn& c = p.columns[p.focus];
  front_sound(SOUND_SCROLL_DECK + p.focus);
  if (press == PRESS_UP) {
    p.step = c.h / BOARD_SCROLL_FRAMES;
    // The hidden slot rests below with the next item. To move down it is carried above the window
    // and given the item before the visible one: with 4 showing and 5 hidden, 5 - 2 gives 3.
    BoardSlot& hidden = c.slots[1 - board_visible(c)];
    hidden.y = c.y - c.h;
    hidden.item = wrap_index(hidden.item - 2, c.count);
    release(hidden);
  } else {
    p.step = -(c.h / BOARD_SCROLL_FRAMES);
  }
  p.mode = BoardMode::scroll;
  p.counter = BOARD_SCROLL_FRAMES;
  if (p.focus == BOARD_DECK) {
    // Counting the press as frame 0, the scroll ends and changes the deck on frame 10, and the
    // banner asks for its new text on frame 11. A shorter pause would make the text from the old
    // deck.
    p.banner.state = BANNER_PAUSE;
    p.banner.counter = 1;
  }
  return true;
}

s32 board_resting_item(const BoardPlayer& p, s32 column) {
  const BoardColumn& c = p.columns[column];
  if (column != p.focus || p.mode != BoardMode::scroll) return board_visible_item(c);
  // Pictures moving up rest on the lower slot, pictures moving down on the upper one.
  const s32 upper = board_visible(c);
  return c.slots[p.step < 0 ? 1 - upper : upper].item;
}

void board_store_choices(const BoardPlayer& p, s32 player) {
  CareerData.deck[player] = u8(p.deck);
  CareerData.trucks[player] = u8(board_resting_item(p, BOARD_TRUCKS));
  CareerData.wheels[player] = u8(board_resting_item(p, BOARD_WHEELS));
}

bool board_turn_back(BoardPlayer& p) {
  if (p.focus != BOARD_DECK || p.mode != BoardMode::scroll || p.counter <= 0 || p.step == 0) return false;
  // Frames already run become frames left: with 7 of 10 to go, 3 have moved the pictures and 3
  // bring them back.
  p.counter = BOARD_SCROLL_FRAMES - p.counter;
  p.step = -p.step;
  p.keep_choice = true;
  // The latest turn, after nine frames, ends the scroll on frame 18; the extra 8 moves the new
  // text from frame 11 to 19.
  if (p.banner.state == BANNER_OUT) p.banner.counter += 8;  // the new text comes after the scroll's end
  return true;
}

void board_player_begin(BoardPlayer& p) {
  p.mode = BoardMode::change;
  p.counter = 3;
  p.direction = 0;
  // The slide-in is set before the hold, because the hold saves the state and counter it will
  // later put back.
  p.banner.state = BANNER_IN;
  p.banner.counter = BOARD_SCROLL_FRAMES;
  board_banner_hold(p.banner);
  p.rows_count = 2;
}

void board_view(const BoardPlayer& p, BoardSelectView* out) {
  out->focus = p.focus;
  out->deck = p.deck;
  out->trucks = p.trucks;
  for (s32 c = 0; c < BOARD_COLUMNS; ++c) out->visible[c] = board_visible_item(p.columns[c]);
  out->banner_state = p.banner.state;
  out->banner_x = p.banner.x;
  std::snprintf(out->banner_text, sizeof out->banner_text, "%s", p.banner.text);
  out->rows_drawn = p.rows_count != 0;
  out->accepted = 0;
  out->chosen_shown = false;
}

s32 board_draw_bar(Sprite* bar, s32 x, s32 y, s32 value, bool faded) {
  constexpr s32 kSegment = 15, kMaxSegments = 12;
  // A value of 3 from x 398 draws at 398, 413 and 428 and returns 443, where another bar can
  // continue. Zero or less draws nothing and returns x as it came.
  for (s32 n = value < 0 ? 0 : value > kMaxSegments ? kMaxSegments : value; n > 0; --n, x += kSegment) {
    if (faded)
      Sprite_drawFaded(bar, x, y, 0, 64, 64, 64);
    else
      Sprite_draw(bar, x, y, 0, -1, -1, -1);
  }
  return x;
}

void board_new_bars(Sprite* (&bars)[5]) {
  for (s32 i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "bar%d.bmp", i + 1);
    bars[i] = Sprite_New(name, 1, 32, 32);
  }
  bars[4] = Sprite_New("bar9.bmp", 1, 32, 32);
  Sprite_setSTP(bars[4]);
}

void board_banner_hold(BoardBanner& b) {
  // A second hold just restarts the two frames. Saving again would record BANNER_HOLD as the state
  // to return to, and the banner would never leave it.
  if (b.state != BANNER_HOLD) {
    b.held_state = b.state;
    b.held_counter = b.counter;
  }
  b.state = BANNER_HOLD;
  b.hold_frames = 2;
}

bool board_banner_step(BoardBanner& b, bool* settled) {
  switch (b.state) {
    case BANNER_PAUSE:
      if (b.counter > 0) {
        --b.counter;
        return false;
      }
      b.state = BANNER_OUT;
      b.counter = BOARD_SCROLL_FRAMES;
      // The step was set for sliding in; reversed, it takes the text back the way it came.
      b.step = -b.step;
      return false;
    case BANNER_OUT:
      if (--b.counter > 0) {
        b.x += b.step;
        return false;
      }
      b.counter = BOARD_SCROLL_FRAMES;
      b.state = BANNER_IN;
      // The step still points outwards, so the caller must place the new text with
      // board_banner_place before the next frame slides it in.
      return true;
    case BANNER_IN:
      b.x += b.step;
      if (--b.counter <= 0) {
        b.state = BANNER_SETTLE;
        b.counter = 2;
      }
      return false;
    case BANNER_SETTLE:
      if (--b.counter <= 0) {
        b.state = BANNER_REST;
        if (settled) *settled = true;
      }
      return false;
    case BANNER_HOLD:
      if (--b.hold_frames <= 0) {
        b.state = b.held_state;
        b.counter = b.held_counter;
      }
      return false;
    default: return false;
  }
}

void board_banner_place(BoardBanner& b, s32 base_y, s32 start_x, s32 target_x) {
  // The text is measured in the current font and scale, which the caller has to set first.
  b.y = base_y + Mess_TextHeight(b.text) / 2 + Mess_TextHeightBelowBaseline(b.text);
  b.step = (target_x - start_x) / BOARD_SCROLL_FRAMES;
  // The start is worked back from the target so that ten whole steps land exactly on it. From -200
  // to 117 the step is 31, and x begins at -193.
  b.x = target_x - BOARD_SCROLL_FRAMES * b.step;
}

void board_release_slots(BoardPlayer& p) {
  for (BoardColumn& c : p.columns)
    for (BoardSlot& s : c.slots) release(s);
}

void board_name_items(char (*names)[WHEEL_COLUMN_ITEMS][16], s32 skater, bool two_player) {
  static constexpr const char* kLock = "b1lock01.bmp";
  static constexpr const char* kTrucks[TRUCK_CHOICES] = {"T1_loose.bmp", "T1_mdium.bmp", "T1_tight.bmp"};
  // The parameter is a pointer, so the size of the three columns is multiplied out. Entries past a
  // shorter column's count stay empty.
  std::memset(names, 0, sizeof(char[WHEEL_COLUMN_ITEMS][16]) * BOARD_COLUMNS);
  const SRosterRecord& r = roster_row(skater);
  for (s32 j = 0; j < ROSTER_BOARDS; ++j)
    std::snprintf(names[BOARD_DECK][j], 16, "%s", Roster_BoardLocked(skater, j) ? kLock : Roster_Text(r.boards[j].picture));
  for (s32 i = 0; i < TRUCK_CHOICES; ++i) std::snprintf(names[BOARD_TRUCKS][i], 16, "%s", kTrucks[i]);
  for (s32 i = 0; i < WHEEL_COLUMN_ITEMS; ++i) std::snprintf(names[BOARD_WHEELS][i], 16, "%s", WheelTextureNames[i]);
  if (!two_player) return;
  // T1_loose.bmp becomes T2_loose.bmp, for example. Empty entries are left alone.
  for (s32 c = 0; c < BOARD_COLUMNS; ++c)
    for (char* name : names[c])
      if (name[0] && name[1]) name[1] = '2';
}

void board_stored_bases(s32* base, s32 player) {
  base[BOARD_DECK] = board_stored_choice(CareerData.deck[player], ROSTER_BOARDS, 0);
  base[BOARD_TRUCKS] = board_stored_choice(CareerData.trucks[player], TRUCK_CHOICES, TRUCKS_MEDIUM);
  base[BOARD_WHEELS] = board_stored_choice(CareerData.wheels[player], WHEEL_COLUMN_ITEMS, 0);
}

// The picture words are cleared without freeing anything, so pictures of an earlier load must
// already have gone through board_free_pictures. The bases and names are filled in separately.
void board_load_reset(BoardLoad& l) {
  l.count[BOARD_DECK] = ROSTER_BOARDS;
  l.count[BOARD_TRUCKS] = TRUCK_CHOICES;
  l.count[BOARD_WHEELS] = WHEEL_COLUMN_ITEMS;
  for (s32 c = 0; c < BOARD_COLUMNS; ++c) {
    l.step[c] = -1;
    l.done[c] = 0;
    for (u32& word : l.pictures[c]) word = 0;
  }
}

u32 board_decode(u32& buffer, const char* name) {
  void* block = psx_ptr<void>(buffer);
  buffer = 0;  // the decoder frees the block
  if (!block) return 0;
  u8* pixels = nullptr;
  s32 w = 0, h = 0;
  u16 clut = 0;
  if (!Load8BitBMP2(block, &pixels, &w, &h, &clut)) return 0;
  auto* image = static_cast<SlicedImage*>(at::CClass_New(sizeof(SlicedImage)));
  SlicedImage_SlicedImage(image, reinterpret_cast<u16*>(pixels), w, h, kSliceW, kSliceH, 8, clut);
  drawn_sprite_named(psx_addr(image), name);  // for the notes of what is drawn
  return psx_addr(image);
}

bool board_request(BoardLoad& l, s32& column, s32& item, u32& buffer) {
  for (s32 k = 1; k <= BOARD_COLUMNS; ++k) {
    // The search starts one past the last column used and reaches that column last, so the columns
    // take turns.
    const s32 c = (column + k) % BOARD_COLUMNS;
    if (l.done[c]) continue;
    const s32 next = l.step[c] < 0 ? 0 : select_next_step(l.step[c], l.count[c]);
    if (next < 0) {
      l.done[c] = 1;
      continue;
    }
    l.step[c] = next;
    column = c;
    // The step is an offset from the stored choice: with trucks stored as 2 of 3, step 0 asks for
    // item 2 and step 1 for item 0.
    item = wrap_index(next + l.base[c], l.count[c]);
    const char* name = l.names[c][item];
    const s32 size = at::FileIO_Open(name);
    // A missing file still counts as a request, with the buffer left as it was. The column's step
    // has already advanced, so the next call goes on to another item.
    if (size < 1) {
      log_line("shell: board picture %s is missing", name);
      return true;
    }
    void* block = at::Mem_NewX(u32(size), 1, 1);
    buffer = psx_addr(block);
    // The load may still be running on return, so the buffer must not be decoded or freed until
    // FileIO_LoadState is 0.
    at::FileIO_Load(block);
    return true;
  }
  return false;
}

void board_free_pictures(BoardLoad& l, u32& buffer) {
  // A running load writes into the buffer that is freed below, so it has to finish first.
  if (FileIO_LoadState) at::FileIO_Sync();
  for (s32 c = 0; c < BOARD_COLUMNS; ++c)
    for (u32& word : l.pictures[c]) {
      if (word) vdelete<VTABLE_AT_FRONT_END>(psx_ptr<SlicedImage>(word));
      word = 0;
    }
  if (buffer) at::Mem_Delete(psx_ptr<void>(buffer));
  buffer = 0;
}

// Packed here because the lock picture is drawn directly and never passes through serve. The
// result is null when the file cannot be decoded.
SlicedImage* board_load_now(const char* name) {
  u32 buffer = psx_addr(shell_load_file(name));
  SlicedImage* image = psx_ptr<SlicedImage>(board_decode(buffer, name));
  if (image) SlicedImage_pack(image);
  return image;
}
