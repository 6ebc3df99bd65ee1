// The credits' text files ("credits.txt", "music.txt"): lines ended by carriage return and line
// feed, the text ended by '#'.
#pragma once

#include <string>
#include <vector>

std::string credits_text(const std::vector<std::string>& lines, bool end_mark = true);
// The synthetic game's two files.
std::vector<std::string> synthetic_credits_lines();
std::vector<std::string> synthetic_music_lines();
