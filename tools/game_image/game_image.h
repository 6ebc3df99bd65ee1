// The synthetic game's executable data: every table of the game's executable image that the
// written code reads (virtual tables, level and roster tables, sound, font, message and movie
// tables, constants), written into PS1 memory at its PS1 address. The program takes these from
// the user's executable; the tests and the synthetic game disc (tools/make_game_disc) take them
// from here, so each layout and each value is stated once.
//
// Each module has one seeding file here, <module>_tables.cpp, that registers its writer:
//
//   static void seed_object_model() { ... write the tables through the records of the code ... }
//   GAME_IMAGE_SEED("object_model", seed_object_model);
//
// A test seeds what it needs with game_image_seed("object_model") (after clearing what it
// uses), or everything with game_image_seed_all(), then installs the bindings
// (bindings_install), which reads the virtual tables' rows.
#pragma once

#include "runtime/core/types.h"

using GameImageSeed = void (*)();

struct GameImageSeedRegistrar {
  GameImageSeedRegistrar(const char* module, GameImageSeed seed);
};
#define GAME_IMAGE_SEED(module, fn) static const ::GameImageSeedRegistrar ZEPT_UNIQUE(game_image_seed_)(module, fn)

// Writes one module's tables; fatal for a module that has no seeding file.
void game_image_seed(const char* module);
// Writes every module's tables, in module-name order.
void game_image_seed_all();
// How many modules' tables have been written so far (each counted once): the classes' table
// rows are read when the bindings are installed, so tables seeded later need another install.
u32 game_image_seeded_modules();

// A code address in the synthetic executable for a method whose address the game's data gives
// but this project does not know (table rows bound with PSX_VSLOT): the same address for the
// same name in every run, inside the executable's code, clear of every address the program
// binds or names.
u32 synthetic_code_address(const char* name);

// Writes a zero-terminated text into the synthetic executable's image and returns its PS1
// address (the same address for the same text within a run), for the tables' string pointers.
u32 synthetic_string(const char* text);
