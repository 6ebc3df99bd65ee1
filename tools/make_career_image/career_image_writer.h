// Writer of career save images: a 512-byte PS1 card header (the career title's Shift-JIS prefix
// and the save's name), the 128-byte replay header, which in a career save holds only the
// checksum of the career block at +54, and the 2560 bytes of the career block (SCareerData).
// The career is described by the block itself: career_image_new gives one as a new career
// starts it, with the game's default preferences, and a test or a road changes what it needs
// (the tapes and medals of a roster slot, a level's high scores, the HORSE word).
#pragma once

#include <string>

#include "game/play/career/career.h"

// A new career of the synthetic game: the magic, every level row's eight high scores from
// 35000 above the row's base down to its base in steps of 5000 (the base is the synthetic level
// table's first score goal, 0 for the empty row; the initials are the synthetic initials table's
// first eight, the skater the entry's place), both players' medium trucks, and the default
// preferences (SFX 12, music 6, auto-kick and vibration on, buttons 0-3, initials "AAA", trick
// tips and the score display on, the word "HORSE").
SCareerData career_image_new();

// The whole card image of the career (3200 bytes). A save file holds it from the replay header
// on (the card layer rebuilds the card header from the save's name).
std::string career_image_build(const SCareerData& career, const std::string& name, bool wrong_checksum = false);
