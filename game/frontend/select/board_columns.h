// The board selects' picture columns (deck, trucks, wheels), each a window with two picture
// slots that scroll one item at a time, the focus that moves between them and the banner that
// slides the highlighted deck's text out and in: what the one- and two-player screens share.
#pragma once

#include "game/frontend/select/select.h"
#include "game/frontend/widgets/widgets.h"

inline constexpr s32 BOARD_COLUMNS = 3, BOARD_DECK = 0, BOARD_TRUCKS = 1, BOARD_WHEELS = 2;
inline constexpr s32 BOARD_ROWS = 5;
inline constexpr s32 BOARD_SCROLL_FRAMES = 10, BOARD_CHANGE_FRAMES = 4, BOARD_PRESS_DELAY = 3;

struct BoardSlot {
  s32 item;
  s32 x, y;
  SlicedImage* picture;
};

// Where a column's window stands (its x is the screen's own), its slots' picture offset and the
// frame capture's slice height.
struct BoardGeometry {
  s32 y, w, h, pic_x, pic_y, slice_h;
};

struct BoardColumn {
  s32 x, y, w, h;      // the window
  s32 pic_x, pic_y;    // where a slot's picture stands in it
  s32 count;
  u32* pictures;       // the items' loaded pictures (PS1 words)
  BoardSlot slots[2];
  Sprite* highlight;
  Sprite* frame;       // the background under the window
};

enum class BoardMode : s32 { idle, change, scroll };
// Banner states: 0 settle, 1 rest, 2 slide in, 3 hold, 4 pause, 5 slide out.
enum : s32 { BANNER_SETTLE = 0, BANNER_REST = 1, BANNER_IN = 2, BANNER_HOLD = 3, BANNER_PAUSE = 4, BANNER_OUT = 5 };

struct BoardBanner {
  s32 state, counter;
  s32 held_state, held_counter, hold_frames;
  s32 x, y, step;
  char text[48];
};

struct BoardPlayer {
  BoardColumn columns[BOARD_COLUMNS];
  s32 focus;
  BoardMode mode;
  s32 counter, direction, step;
  s32 deck, trucks;  // the choices (the wheels' is the visible item)
  bool keep_choice;  // the running scroll was turned back: its end leaves the choice
  BoardBanner banner;
  s32 rows_count;    // rows drawn while not 0 (negative: every frame)
  SlicedImage* lock_picture;
  s32 lock_x, lock_y;  // where the lock stands in a deck slot without its picture
  s32 clip_x, clip_y;  // the focused window's clip inset
};

// The slot of a column that shows (the upper one).
s32 board_visible(const BoardColumn& c);
inline s32 board_visible_item(const BoardColumn& c) { return c.slots[board_visible(c)].item; }
// Two slots from the stored choice: A in the window, B below it with the next item.
void board_column_start(BoardColumn& c, s32 item);
// Draws the columns, the focused one last, with its highlight and both slots.
void board_draw_columns(BoardPlayer& p);
// One frame of the column mode; returns the column whose scroll ended (-1 none).
s32 board_column_step(BoardPlayer& p);
// Starts a move for a press (PRESS_LEFT .. PRESS_DOWN); false for no move.
bool board_take_press(BoardPlayer& p, u32 press);
// One frame of the banner; true when its text is to be made anew (slide-out ended); `settled`
// is raised when the settle ends.
bool board_banner_step(BoardBanner& b, bool* settled);
// Puts the banner on hold for two frames, keeping its state.
void board_banner_hold(BoardBanner& b);
// The new text's place: y from its measures, step from its start to its target over ten frames.
void board_banner_place(BoardBanner& b, s32 base_y, s32 start_x, s32 target_x);
// The item a column shows once its running scroll (if any) has ended.
s32 board_resting_item(const BoardPlayer& p, s32 column);
// Accept's choices into a player's career bytes: the deck choice (the deck whose lock was
// checked, whatever a running scroll already shows) and the trucks and wheels their columns
// come to rest on.
void board_store_choices(const BoardPlayer& p, s32 player);
// Turns a running deck scroll back to the deck it began on (the banner's slide-out lasts until
// it has); false when the deck column is not scrolling.
bool board_turn_back(BoardPlayer& p);
// The state a screen starts in: the unfocused columns draw themselves for three frames, the
// banner waits two and then slides in, the rows are drawn for two frames.
void board_player_begin(BoardPlayer& p);
// What a player's columns and banner show (the accepted fields are left to the caller).
void board_view(const BoardPlayer& p, BoardSelectView* out);
// Draws a value of an attribute row as segments of a bar image from x, 15 pixels apart and at
// most 12 (faded: at colour 64, 64, 64); returns the x after them.
s32 board_draw_bar(Sprite* bar, s32 x, s32 y, s32 value, bool faded = false);
// The attribute rows' bar images: "bar1.bmp" .. "bar4.bmp" and the semi-transparent "bar9.bmp".
void board_new_bars(Sprite* (&bars)[5]);
// Releases the slots' pictures (they stay loaded) and clears them.
void board_release_slots(BoardPlayer& p);
// A stored choice byte within 0..count-1, else `fallback`.
s32 board_stored_choice(u8 stored, s32 count, s32 fallback);

// The loader of one player's pictures: around the stored choices, column by column in turn.
struct BoardLoad {
  s32* count;
  s32* base;
  s32* step;
  s32* done;
  char (*names)[WHEEL_COLUMN_ITEMS][16];
  u32 (*pictures)[WHEEL_COLUMN_ITEMS];
};
// The columns' file names for a skater: the skater's board pictures (the lock picture for a
// locked board), the trucks' and the wheels'. The two-player screen's are copies with the
// second character '2'.
void board_name_items(char (*names)[WHEEL_COLUMN_ITEMS][16], s32 skater, bool two_player);
// A player's stored deck, trucks and wheels as the loader's base items (out of range: the first
// item, medium trucks).
void board_stored_bases(s32* base, s32 player);
// Every column not started and nothing loaded.
void board_load_reset(BoardLoad& l);
// The picture of a loaded file `name` (the decoder takes the buffer; its word is cleared), or 0.
u32 board_decode(u32& buffer, const char* name);
// Requests the next item after `column` (advancing that column's step); false when every
// column of the player is loaded.
bool board_request(BoardLoad& l, s32& column, s32& item, u32& buffer);
// Frees every picture and the pending buffer.
void board_free_pictures(BoardLoad& l, u32& buffer);
// Loads a picture at once (the lock pictures), packed.
SlicedImage* board_load_now(const char* name);
