/*
 * Joins lines into the credits files' text and supplies the synthetic game's lines for it.
 */
#include "tools/make_credits/credits_writer.h"

std::string credits_text(const std::vector<std::string>& lines, bool end_mark) {
  std::string text;
  // An empty string still gets its line ending, so it becomes a blank line.
  for (const std::string& line : lines) text += line + "\r\n";
  if (end_mark) text += "#\r\n";
  return text;
}

std::vector<std::string> synthetic_credits_lines() {
  return {"ZEPTIVA", "", "A SYNTHETIC GAME", "", "PROGRAMMING", "THE PORT TEAM", "", "ART", "BOXES AND TONES", "",
          "THANKS FOR PLAYING"};
}

std::vector<std::string> synthetic_music_lines() {
  return {"MUSIC", "", "SONG ONE", "TWO TONES", "", "SONG TWO", "TWO MORE TONES"};
}
