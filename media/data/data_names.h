// Where each game file goes in the Data folder, level codes, and the front-end pictures that the
// Dreamcast edition lays out at another size.
#pragma once

#include "runtime/core/types.h"

// The folder of a file by its extension (any case); "Misc" for any other or none. A level file
// (.psx) is not told apart here: see the extraction.
const char* data_folder_for(const char* name, bool dreamcast);

// "sk" + code + "_t.trg" gives the code (cut to 15 characters): 1; else 0.
int level_code(const char* name, char* buffer /* 16 bytes */);

// The known level codes of one extraction (at most 32).
struct LevelCodes {
  char codes[32][16];
  int count = 0;
  void add_from(const char* name);
};

// Dreamcast data only: the layout size of a front-end picture whose own size differs from it.
bool bmp_relayout_lookup(const char* name, int width, int height, int* out_width, int* out_height);
