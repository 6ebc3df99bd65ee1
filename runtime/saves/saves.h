// Saves as files: careers and replays that the game kept on a memory card live here as one file
// per save, named after the save's title, in a folder per kind ("Careers", "Replays") under the
// saves folder (ZEPT_SAVE_DIR, else "Saves" in the settings folder). A file is a SaveHeader and
// then the game's memory spans one after another. PS1 memory-card single saves (".mcs") found in
// the saves folder are imported once, at the first listing of the process.
//
// The game's card layer calls these with the kind and name as it holds them:
//   saves_list(kind, names, kinds)        the saves of a kind, newest first (at most 15); names
//                                         is 15 entries of 40 bytes, kinds 15 words (the kind,
//                                         or 3 for an empty entry); remembers the kind
//   saves_selected_type()                 the kind of the last listing
//   saves_set_selected_name(name)         keeps up to 10 characters, trailing spaces removed
//   saves_selected_name()                 the kept name
//   saves_fill_card_header(h, replay, n)  a 512-byte card header holding only the title
//   saves_exists(kind, name)              the save's file exists
//   saves_write(kind, name, count, spans) 1 when the file was written whole, else 0 (an old file
//                                         of that name stays as it was)
//   saves_load(kind, name, count, spans)  1 when the header was right and every span was filled
//                                         (no spans: the header is only checked), else 0
// Spans are PS1 memory: {PS1 address, length}. Every failure logs one "saves:" line.
#pragma once

#include "runtime/core/types.h"

inline constexpr int SAVE_CAREER = 0;
inline constexpr int SAVE_REPLAY = 1;
inline constexpr int SAVE_NAME_MAX = 10;       // characters of a save's name
inline constexpr int SAVES_LISTED = 15;        // entries of a listing
inline constexpr int SAVE_LIST_ENTRY = 40;     // bytes of one listed name
inline constexpr u32 SAVE_KIND_EMPTY = 3;      // the kind of an empty listing entry
inline constexpr int CARD_HEADER_SIZE = 512;   // the game's memory-card save header

// The 16 bytes at the start of every save file (little-endian).
struct SaveHeader {
  char magic[4];      // "ZEPT"
  u16 version;        // 1
  u16 kind;           // SAVE_CAREER or SAVE_REPLAY
  u32 payload_size;   // the sum of the span lengths that follow
  u32 reserved;       // 0
};
ZEPT_OFFSET(SaveHeader, version, 4);
ZEPT_OFFSET(SaveHeader, kind, 6);
ZEPT_OFFSET(SaveHeader, payload_size, 8);
ZEPT_OFFSET(SaveHeader, reserved, 12);
ZEPT_SIZE(SaveHeader, 16);

// One piece of the game's memory that a save holds.
struct SaveSpan {
  u32 address;  // PS1 address of the data
  u32 length;   // bytes
};
ZEPT_SIZE(SaveSpan, 8);

int saves_list(int kind, char* names, u32* kinds);
int saves_selected_type();
void saves_set_selected_name(const char* name);
const char* saves_selected_name();
int saves_fill_card_header(u8* header, int is_replay, const char* name);
bool saves_exists(int kind, const char* name);
int saves_write(int kind, const char* name, int span_count, const SaveSpan* spans);
int saves_load(int kind, const char* name, int span_count, const SaveSpan* spans);

// ---- pieces of the module, also for tests and fuzzing ----------------------------------------

// The saves folder, set up (and logged) on first use; null when its path does not fit.
const char* saves_folder();
// For tests: forget the folder and the import, so the next use reads ZEPT_SAVE_DIR again.
void saves_forget();

// The file name of a save ("my:save." as a career gives "my_save_.career"); false when the
// name is no name or the result does not fit `size`.
bool save_file_name(int kind, const char* name, char* out, int size);
// Whether a file's first bytes are a save header of that kind.
bool save_header_valid(const u8* data, u32 size, int kind);

// A PS1 memory-card single save (.mcs) as the import reads it.
struct McsSave {
  int kind;                             // SAVE_CAREER or SAVE_REPLAY
  char name[SAVE_NAME_MAX + 1];         // from the card header's title
  u32 span_count;                       // 1, or 2 for a two-player replay
  u32 span_offset[2], span_length[2];   // in the file
};
enum class McsRead { NotACardSave, NotOurs, CutShort, Ok };
// NotACardSave: too small, or its directory frame is not the game's (skipped silently);
// NotOurs: the game's frame but no save the game wrote (another kind letter, too small);
// CutShort: a two-player replay by its directory frame's size, without all of player 2's.
McsRead mcs_read(const u8* data, u32 size, McsSave* out);
// Imports every .mcs file of the saves folder (saves_list runs it once per process).
void saves_import_mcs();
