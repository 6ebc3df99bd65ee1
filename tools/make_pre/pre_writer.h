// Front-end resource packs (.pre), little-endian with 4-byte alignment: a u32 file count, then
// each file: its name, zero-terminated and padded with zeros to a multiple of 4 bytes (a name
// of n characters takes (n + 4) & ~3 bytes), a u32 data size and the data, padded with zeros to
// a multiple of 4 bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pre {

using File = std::pair<std::string, std::string>;  // name, bytes

std::string write_pack(const std::vector<File>& files);

// Damage a reader must survive.
enum class Fault {
  none,
  size_past_end,   // the last file's size runs past the pack
  count_too_high,  // the count names more files than there are
  name_unended,    // the pack ends inside the last name
};
std::string write_pack(const std::vector<File>& files, Fault fault);

// The synthetic game's front end: its pictures (plain gradients and boxes) and packs.
// Every file the synthetic front end's file sets and screens name, by name.
std::vector<File> frontend_files();
// The shell's sprite pack among them ("Sprites.pre"), file by file: the arrows, the options'
// dots, the small medals, the item box and the attribute bars.
std::vector<File> sprites_pack();
// The level select's pack among them ("Level.pre"), file by file: the map marker, the tape and
// check icons, the large medals, the boxes and the screen's fonts.
std::vector<File> level_pack();
// The board selects' pictures among them (the roster's decks, one colour per board, the lock,
// the trucks and the wheels), files of their own on the disc.
std::vector<File> board_parts();

}  // namespace pre
