// The skater's data in the synthetic executable: its virtual table, its lighting record, the
// hooks packet of each roster slot, the bail-blood frames, the controllers' auto-kick and
// vibration preferences, the physics vectors' initial values and the trick table (the six
// records the trick sets copy, the plain tricks and empty slots up to the end record).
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
  s32 anim, speed, hold, early, grace, score;
};

// The records the trick sets copy (ids -6..-1) and the plain flips and grabs.
constexpr TrickRow kTricks[] = {
    {-6, 0, "VARIAL", 60, 0x10000, 0, 9, 9, 800},
    {-5, 0, "FINGER FLIP", 61, 0x10000, 26, 8, 8, 500},
    {-4, 0, "FRONT FOOT IMPOSSIBLE", 59, 0x10000, 0, 8, 8, 600},
    {-3, 1u << 24, "SEX CHANGE", 61, 0x10000, 0, 6, 8, 500},
    {-2, 0, "HARDFLIP", 60, 0x10000, 0, 4, 8, 300},
    {-1, 0, "360 FLIP", 59, 0x10000, 0, 3, 8, 300},
    {1, 0, "360 SHOVE IT", 53, 0x10000, 0, 7, 10, 250},
    {2, 0, "IMPOSSIBLE", 22, 0x10000, 0, 3, 6, 250},
    {4, 0, "KICKFLIP", 20, 0x10000, 0, 6, 10, 100},
    {5, 0, "KICKFLIP TO INDY", 28, 0x10000, 28, 8, 0, 500},
    {8, 0, "HEELFLIP", 21, 0x10000, 0, 6, 10, 100},
    {17, 0, "JAPAN AIR", 31, 0x10000, 0, 4, 0, 350},
    {18, 0, "TAILGRAB", 32, 0x10000, 0, 5, 0, 300},
    {20, 0, "METHOD", 18, 0x18000, 0, 5, 0, 300},
    {21, 0, "MADONNA", 30, 0x10000, 0, 4, 0, 500},
    {22, 0, "STALEFISH", 29, 0x10000, 0, 4, 0, 300},
    {24, 0, "INDY NOSEBONE", 19, 0x18000, 0, 6, 0, 300},
    {25, 0, "ROCKET AIR", 24, 0x10000, 0, 4, 0, 350},
    {26, 0, "BENIHANA", 23, 0x10000, 14, 4, 0, 400},
};

void seed_tricks() {
  for (s32 id = -TRICK_EXTRA_IDS; id < TRICK_IDS; ++id) *trick_record(id) = {0, 78, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const TrickRow& t : kTricks)
    *trick_record(t.id) = {t.flags, t.anim, t.speed, synthetic_string(t.name), t.hold, t.early, t.grace, t.score,
                           0, 0, 0};
  TrickRecords[TRICK_EXTRA_IDS + TRICK_IDS] = {0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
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
}

}  // namespace

GAME_IMAGE_SEED("skater", seed_skater);
