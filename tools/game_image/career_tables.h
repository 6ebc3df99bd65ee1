// The values the synthetic executable's career tables hold (tools/game_image/career_tables.cpp),
// for the tests that read them back.
#pragma once

#include "runtime/core/types.h"

// The default initials of a new career's high scores, in table order; the last two repeat
// earlier entries.
inline constexpr s32 kSyntheticInitialsCount = 24;
inline constexpr const char* kSyntheticInitials[kSyntheticInitialsCount] = {
    "ZEP", "TIV", "ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU", "VWX", "YZA", "BCD",
    "EFG", "HIJ", "KLM", "NOP", "QRS", "TUV", "WXY", "ZZZ", "QQQ", "RRR", "ZEP", "ABC"};
