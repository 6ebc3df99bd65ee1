// The synthetic game's files: every game file the written code reads, made by the writer of its
// format (the same writers the tests build their fixtures with). A module registers the files
// of the synthetic game beside its tables:
//
//   static std::string write_level_region() { return RegionWriter(...).bytes(); }
//   GAME_DISC_FILE("SKPARK.PSX", write_level_region);
//
// Plain names go into the game's file pack (CD.HED and CD.WAD); names with a folder
// ("MOVIES/INTRO.STR") are files of their own on the disc.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

using GameFileWriter = std::function<std::string()>;

struct GameFileRegistrar {
  GameFileRegistrar(const char* name, GameFileWriter writer);
};
#define GAME_DISC_FILE(name, fn) static const ::GameFileRegistrar ZEPT_UNIQUE(game_disc_file_)(name, fn)

// Damaged variants of the disc, for the runs that show what the program does with damaged game
// files: a named damage rewrites one registered file, registered beside it:
//
//   GAME_DISC_DAMAGE("truncated-region", "BITS.PSX", [](const std::string& b) { return b.substr(0, 99); });
using GameFileDamage = std::string (*)(const std::string& bytes);

struct GameFileDamageRegistrar {
  GameFileDamageRegistrar(const char* damage, const char* file, GameFileDamage fn);
};
#define GAME_DISC_DAMAGE(damage, file, fn) \
  static const ::GameFileDamageRegistrar ZEPT_UNIQUE(game_disc_damage_)(damage, file, fn)

// Every registered file, made now, in name order; with a damage named, its file damaged (fatal
// for a damage nobody registered).
std::vector<std::pair<std::string, std::string>> game_disc_files(const std::string& damage = "");
// The names of the registered damages, in order.
std::vector<std::string> game_disc_damages();
// The names of every registered file, in name order, and one of them made now (fatal for a name
// nobody registered): for tests that want some of the game's files without making the others.
std::vector<std::string> game_disc_file_names();
std::string game_disc_file(const std::string& name);
