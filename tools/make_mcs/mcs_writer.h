// Writer of PS1 memory-card single saves (.mcs): the 128-byte directory frame of the card's
// first block, then the save's blocks: a 512-byte card header whose title is a prefix and the
// save's name in Shift-JIS pairs, and the game's data from file offset 640.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct McsSpec {
  char kind_letter = 'G';          // 'G' career, 'V' replay (byte 26 of the frame)
  std::string name;                // the save's title: capitals, digits, spaces
  std::vector<std::uint8_t> data;  // the game's data, from file offset 640
  std::uint32_t payload_size = 0;  // bytes after the frame; 0: whole 8192-byte blocks
};

// Full-width Shift-JIS of capitals, digits and spaces (a '-' becomes the long vowel mark).
std::vector<std::uint8_t> mcs_sjis(const std::string& text);
// The file. Data beyond the payload are cut; the payload past the data is zero.
std::vector<std::uint8_t> mcs_build(const McsSpec& spec);
