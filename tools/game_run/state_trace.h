// The game's state at every vertical-blank tick of the end-to-end run, one text line per tick:
// "tick: field=value ...". A tick whose line is the same as the one before is left out, so the
// file holds every tick's state exactly while a screen that waits adds nothing. The fields are
// listed in one place, state_trace_fields.cpp. The texts on the screen end the line, as
// "text=" and the strings, at the ticks where they change.
#pragma once

#include <string>

#include "game/engine/math/vector.h"
#include "runtime/core/types.h"

// One tick's line, built field by field.
class TraceLine {
 public:
  // Fields of one object of a list follow "name[index]".
  void object(const char* name, int index);
  void field(const char* name, s32 value);
  void field(const char* name, const CVector& value);
  void field(const char* name, const char* text);
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  void name(const char* name);
  std::string text_;
};

// Appends every field of the game's state (state_trace_fields.cpp).
void trace_game_state(TraceLine& line);
// The texts of the last frame drawn, each quoted (state_trace_fields.cpp): the line's last
// field, "text=", written only at the ticks where it changes.
std::string trace_drawn_texts();

// Writes the trace to `path` from the next tick on; false when it cannot be created.
bool state_trace_open(const char* path);
// Called at every tick: writes the tick's line when it differs, and follows the heap's use.
void state_trace_tick();
void state_trace_close();

struct RunFigures {
  u32 ticks;        // ticks of the whole run
  u32 level_ticks;  // ticks while a level ran (skaters on their list)
  u32 heap_peak;    // the most bytes of the game heap in use at a tick
  u32 heap_size;    // the game heap's size at that tick
};
const RunFigures& run_figures();
