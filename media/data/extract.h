// Start-up's data preparation: choose the source, extract what the Data folder lacks, index it.
#pragma once

#include <string>
#include <vector>

#include "media/data/movie_list.h"
#include "runtime/core/types.h"

// The copy of the PS1 disc's boot executable that extraction keeps (listed in the manifest).
inline constexpr const char* DATA_GAME_IMAGE = "Boot\\GAME.EXE";

// Once, before the window opens; every failure ends the process with a message.
void prepare_game_data();

// The steps, for the tests.
void extract_ps1(const DataMovieList& movies);
// With `checking` (a valid manifest) the image, when it is there, only mends files whose size
// differs from the disc's.
void extract_dreamcast(const DataMovieList& movies, bool checking = false);
bool locate_gdi(char* path /* HOST_PATH_MAX */);
bool find_gdi(const char* folder, char* path /* HOST_PATH_MAX */, int depth);

// The host path of a file of the Data folder (FOLDER\NAME); a path too long stops the extraction.
std::string data_target(const char* relative);
// Whether a target is a file of the size the disc gives it (a note says why not, when it is
// there but wrong).
bool data_target_complete(const std::string& target, u64 size);

// Reads the Data folder's copy of the executable (false when missing, unreadable or larger
// than any executable of the game).
bool read_game_image_copy(const char* path, std::vector<u8>* exe);

// Places the game's executable from the Data folder's copy; false when there is none (or it
// fails its checks), so start-up takes it from the disc.
bool data_load_game_image();
