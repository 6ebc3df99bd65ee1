// The skater's data in the synthetic executable: its virtual table, its lighting record, the
// hooks packet of each roster slot, the bail-blood frames, the controllers' auto-kick and
// vibration preferences, the physics vectors' initial values, the trick table (the six records
// the trick sets copy, the plain tricks, the specials and empty slots up to the end record), the
// hidden skater's profile and specials, and the grind names and scores.
#include <cstring>

#include "game/engine/game/game.h"
#include "game/play/career/career.h"
#include "game/play/skater/skater.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/skater_tables.h"

namespace {

void seed_vtable() {
  const char* names[7] = {"CRindo::~CRindo", "CRindo::Die", "CRindo::AI", nullptr,
                          "CRindo::LightingChanged", "CRindo::Hit", "CRindo::DeleteStuff"};
  CRindo_vtable[0] = {0, 0, 0};
  for (int row = 1; row <= 7; ++row) {
    const char* name = names[row - 1];
    CRindo_vtable[row] = {0, 0, name ? synthetic_code_address(name) : at::CBody_EveryFrame.address};
  }
}

struct TrickRow {
  s32 id;
  u32 flags;
  const char* name;
  s32 anim, speed, hold, early, grace, score, spins = 0, rate = 0;
};

constexpr u32 U = 1, D = 2, L = 4, R = 8;           // directions
constexpr u32 GRAB = 1, FLIP = 2, BOTH = 3;          // trick buttons
constexpr u32 F20 = 1u << 20, F21 = 1u << 21, F22 = 1u << 22, F23 = 1u << 23, F24 = 1u << 24, F25 = 1u << 25,
              F26 = 1u << 26;
// A special's key: the button, the roster slot's special base, the first and second direction.
constexpr u32 key(u32 slot, u32 first, u32 second, u32 button) { return button + slot * 0x1000 + (first << 8) + (second << 4); }
constexpr s32 S1 = 0x10000, S15 = 0x18000;

// The records the trick sets copy (ids -6..-1), the plain flips and grabs and the specials.
constexpr TrickRow kTricks[] = {
    {-6, 0, "VARIAL", 60, S1, 0, 9, 9, 800},
    {-5, 0, "FINGER FLIP", 61, S1, 26, 8, 8, 500},
    {-4, 0, "FRONT FOOT IMPOSSIBLE", 59, S1, 0, 8, 8, 600},
    {-3, F24, "SEX CHANGE", 61, S1, 0, 6, 8, 500},
    {-2, 0, "HARDFLIP", 60, S1, 0, 4, 8, 300},
    {-1, 0, "360 FLIP", 59, S1, 0, 3, 8, 300},
    {1, 0, "360 SHOVE IT", 53, S1, 0, 7, 10, 250},
    {2, 0, "IMPOSSIBLE", 22, S1, 0, 3, 6, 250},
    {4, 0, "KICKFLIP", 20, S1, 0, 6, 10, 100},
    {5, 0, "KICKFLIP TO INDY", 28, S1, 28, 8, 0, 500},
    {8, 0, "HEELFLIP", 21, S1, 0, 6, 10, 100},
    {17, 0, "JAPAN AIR", 31, S1, 0, 4, 0, 350},
    {18, 0, "TAILGRAB", 32, S1, 0, 5, 0, 300},
    {20, 0, "METHOD", 18, S15, 0, 5, 0, 300},
    {21, 0, "MADONNA", 30, S1, 0, 4, 0, 500},
    {22, 0, "STALEFISH", 29, S1, 0, 4, 0, 300},
    {24, 0, "INDY NOSEBONE", 19, S15, 0, 6, 0, 300},
    {25, 0, "ROCKET AIR", 24, S1, 0, 4, 0, 350},
    {26, 0, "BENIHANA", 23, S1, 14, 4, 0, 400},
    {32, F20 | F21 | F22 | F23 | key(0, R, D, GRAB), "{THE 900}", 65, S1, 0, 5, 0, 8000},
    {33, F20 | F21 | F22 | F23 | key(0, R, R, GRAB), "{KICKFLIP MCTWIST}", 62, S1, 0, 5, 0, 4000},
    {34, key(0, L, L, FLIP), "{540 BOARD VARIAL}", 63, S1, 0, 5, 0, 2000, 0, 128},
    {35, key(0, D, R, FLIP), "{360 FLIP TO MUTE}", 64, S1, 0, 5, 0, 1500, 0, 128},
    {36, F20 | F21 | F22 | F23 | key(3, R, R, GRAB), "{KICKFLIP MCTWIST}", 62, S1, 0, 5, 0, 4000, 0, 100},
    {37, F23 | key(3, L, R, GRAB), "{FINGERFLIP AIRWALK}", 63, S1, 0, 10, 0, 2000, 0, 128},
    {38, F20 | F21 | F22 | F23 | key(3, D, U, FLIP), "{VARIAL HEELFLIP JUDO}", 64, S1, 0, 5, 0, 2500},
    {39, F20 | F26 | key(1, U, D, GRAB), "{BACKFLIP}", 62, S1, 0, 0, 0, 4000, 1, 120},
    {40, key(1, R, R, BOTH), "{ONE FOOTED SMITH}", 64, S1, 0, 5, 5, 750},
    {41, F25 | key(4, L, U, BOTH), "{TOLVATWIST}", 63, S15, 0, 10, 10, 5000, 0, 128},
    {42, F20 | F21 | F22 | F23 | key(7, R, R, GRAB), "{KICKFLIP MCTWIST}", 62, S1, 0, 5, 0, 4000, 0, 100},
    {43, key(7, L, R, GRAB), "{CHRIST AIR}", 63, S1, 18, 0, 0, 2000},
    {44, key(7, U, D, FLIP), "{FRONT-BACK KICKFLIP}", 64, S1, 34, 5, 0, 1500, 0, 128},
    {45, F20 | F26 | key(4, D, U, GRAB), "{FRONTFLIP}", 62, S1, 0, 0, 0, 4000, 1, -120},
    {46, key(4, R, D, BOTH), "{ONE FOOT 5-0 THUMPIN}", 63, S1, 0, 10, 10, 750},
    {47, key(4, R, R, FLIP), "{360 SHOVE IT REWIND}", 64, S1, 0, 10, 10, 1500},
    {48, F20 | F26 | key(2, U, D, GRAB), "{BACKFLIP}", 62, S1, 0, 0, 0, 4000, 1, 120},
    {49, key(2, R, D, FLIP), "{DOUBLE HARDFLIP}", 63, S1, 0, 10, 10, 1500},
    {50, key(2, L, R, BOTH), "{DARKSLIDE}", 64, S1, 25, 10, 10, 750, 0, 128},
    {51, F20 | F26 | key(5, D, U, GRAB), "{FRONTFLIP}", 62, S1, 0, 0, 0, 4000, 1, -120},
    {52, key(5, U, D, BOTH), "{CASPER SLIDE}", 63, S1, 16, 8, 10, 750},
    {53, key(5, L, R, FLIP), "{KICKFLIP UNDERFLIP}", 64, S1, 0, 10, 10, 1500, 0, 128},
    {54, F20 | F26 | key(6, U, D, GRAB), "{BACKFLIP}", 62, S1, 0, 0, 0, 4000, 1, 120},
    {55, key(6, D, D, BOTH), "{HEELFLIP TO BLUNTSLIDE}", 63, S1, 23, 10, 10, 750},
    {56, key(6, L, L, FLIP), "{TRIPLE KICKFLIP}", 64, S1, 0, 10, 10, 1500, 0, 128},
    {57, F20 | F26 | key(8, D, U, GRAB), "{FRONTFLIP}", 62, S1, 0, 0, 0, 4000, 1, -120},
    {58, key(8, U, U, BOTH), "{ONE FOOTED NOSEGRIND}", 63, S1, 0, 10, 10, 750},
    {59, key(8, L, D, FLIP), "{540 FLIP}", 64, S1, 0, 10, 10, 1500, 0, 128},
    {60, F20 | F26 | key(9, U, D, GRAB), "{BACKFLIP}", 62, S1, 0, 0, 0, 4000, 1, 120},
    {61, key(9, L, L, BOTH), "{PRIMO GRIND}", 63, S1, 20, 10, 10, 750},
    {62, F23 | key(9, L, D, GRAB), "{JUDO MADONNA}", 64, S1, 0, 5, 0, 1500, 0, 128},
    {63, F20 | F26 | key(10, D, U, GRAB), "{YEEEEHAW FRONTFLIP}", 62, S1, 0, 0, 0, 4000, 1, -120},
    {64, key(10, L, L, GRAB), "{ASSUME THE POSITION}", 63, S15, 22, 5, 0, 1500, 0, 128},
    {65, key(10, L, R, BOTH), "{NECKBREAK GRIND}", 64, S1, 18, 8, 10, 750},
};

// The hidden skater's specials, copied over ids 63..65 by the unlock.
constexpr TrickRow kHiddenTricks[] = {
    {63, F23 | key(11, L, U, GRAB), "{RAKU SPIN}", 62, S1, 0, 0, 0, 5500, 0, 128},
    {64, F25 | key(11, L, U, BOTH), "{HO-HO HO}", 63, S1, 0, 10, 10, 2000, 0, 128},
    {65, key(11, R, L, FLIP), "{THE WELL HARDFLIP}", 64, S1, 0, 10, 10, 5500},
};

STrick record(const TrickRow& t) {
  return {t.flags, t.anim, t.speed, synthetic_string(t.name), t.hold, t.early, t.grace, t.score, t.spins, t.rate, 0};
}

void seed_tricks() {
  for (s32 id = -TRICK_EXTRA_IDS; id < TRICK_IDS; ++id)
    *trick_record(id) = {0, TRICK_EMPTY_ANIM, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const TrickRow& t : kTricks) *trick_record(t.id) = record(t);
  TrickRecords[TRICK_EXTRA_IDS + TRICK_IDS] = {0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (s32 i = 0; i < 3; ++i) HiddenSkaterTricks[i] = record(kHiddenTricks[i]);
  // The hidden profile: roster slot 10's record under its own name, with the hidden special base.
  SRosterRecord hidden = Roster[HIDDEN_SKATER_ROW];
  hidden.special_trick_base = kSyntheticHiddenSpecialBase;
  hidden.display_name = synthetic_string(kSyntheticHiddenSkaterName);
  std::memcpy(&HiddenSkaterProfile, &hidden, sizeof hidden);
}

void seed_grinds() {
  static constexpr const char* kNames[11] = {"BALANCED SLIDE", "INTO BACKSLIDE", "FS BOARDSLIDE", "BS BOARDSLIDE",
                                             "5-0 GRIND",      "NOSEGRIND",      "50 50 GRIND",   "SMITH GRIND",
                                             "CROOKED GRIND",  "NOSESLIDE",      "TAILSLIDE"};
  static constexpr s16 kScores[10] = {200, 250, 100, 100, 125, 125, 100, 150, 150, 250};
  for (s32 i = 0; i < 11; ++i) GrindNames[i] = synthetic_string(kNames[i]);
  for (s32 i = 0; i < 10; ++i) GrindScores[i] = kScores[i];
}

void seed_skater() {
  seed_vtable();
  // Light from above, white, a dim back colour.
  SkaterLighting = {};
  SkaterLighting.light[1] = -4096;
  SkaterLighting.colour[0] = SkaterLighting.colour[3] = SkaterLighting.colour[6] = 4096;
  SkaterLighting.back[0] = SkaterLighting.back[1] = SkaterLighting.back[2] = 1200;
  // Two hooks per slot: the board under the feet and the head (16x the part's units).
  for (auto& packet : SkaterHooksPackets) {
    std::memset(packet, 0, sizeof packet);
    packet[0] = 2;
    const s16 hooks[2][4] = {{0, 0, 0, 0}, {0, -60 * 16, 0, 0}};
    std::memcpy(packet + 4, hooks, sizeof hooks);
  }
  for (s16& frame : BailBloodFrames) frame = kSyntheticBloodFrame;
  CareerData.auto_kick[0] = CareerData.auto_kick[1] = 0;
  CareerData.vibration[0] = CareerData.vibration[1] = 1;
  WorldUp = {0, -4096, 0};
  GravityVector = {0, 0x8000, 0};
  GravityUnit = {0, -4096, 0};
  Player1Attributes[4] = Player2Attributes[4] = kSyntheticTurnSetting;
  seed_tricks();
  seed_grinds();
}

}  // namespace

GAME_IMAGE_SEED("skater", seed_skater);
