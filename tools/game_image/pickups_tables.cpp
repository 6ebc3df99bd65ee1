// The pick-ups' tables of the synthetic executable: CPowerUp's and CTape's rows (their own and
// CBody's) and the award screen's captions.
#include "game/engine/object/object.h"
#include "game/play/pickups/pickups.h"
#include "tools/game_image/game_image.h"

namespace {

// Fills the pick-ups' two virtual tables and the captions of the award screen. The captions are
// kept as ordinary C strings in a constant table, and the seed turns each one into a 32-bit word
// of the image through synthetic_string. Row order matters: a caption is copied to the same index,
// and the countdown texts fit their neighbours, as row 3 asks for 1 more tape and row 4 unlocks
// the MALL.
struct Caption {
  // 1 on the rows whose text announces something gained, such as a level or a deck, and 0 on those
  // that only urge the player on.
  s32 reward;
  // A caption with two lines leaves the third pointer null through aggregate initialisation, and
  // the seed relies on that.
  const char* lines[3];
};
// "\x85" is the game's ellipsis.
constexpr Caption kCaptions[TAPE_CAPTIONS] = {
    {0, {"Great run! Earn more tapes", "by completing the five", "challenges in each level."}},
    {1, {"New level! You've unlocked", "the SCHOOL. "}},
    {1, {"NEW DECK now available.", "Stats increased! "}},
    {0, {"Collect 1 more tape to", "visit the MALL. "}},
    {1, {"Congratulations! You've", "unlocked the MALL. "}},
    {0, {"Just two more tapes earns", "an invite to COMPETITION #1. "}},
    {1, {"NEW DECK now available.", "Stats increased! "}},
    {1, {"New level! Head to the SKATEPARK", "to enter the Windy City Slam. "}},
    {0, {"4 more tapes for a trip", "to the DOWNHILL JAM."}},
    {1, {"NEW DECK now available.", "Stats increased! "}},
    {0, {"Just 2 more tapes to unlock", "the next level... "}},
    {0, {"One more tape and you're", "off to the DOWNHILL JAM."}},
    {1, {"New level! You've unlocked", "the DOWNHILL JAM. "}},
    {0, {"Five more tapes and it's a", "road trip to BURNSIDE."}},
    {1, {"NEW DECK now available.", "Stats increased! "}},
    {0, {"2 more tapes and you'll be", "airing it out over BURNSIDE."}},
    {0, {"Just 1 more tape earns a trip", "to Portland. BURNSIDE awaits."}},
    {1, {"Congratulations! You've", "unlocked BURNSIDE! "}},
    {0, {"Rumors of a top secret", "competition abound. 7 to go."}},
    {0, {"Location of secret ramp unknown.", "6 more tapes should help."}},
    {1, {"NEW DECK now available. ", "Stats increased! "}},
    {0, {"The truth is out there", "at 4 more tapes."}},
    {0, {"Transmissions coming from the", "Southwest. 3 more tapes to go."}},
    {1, {"The FINAL DECK is now ", "available. Stats at maximum! "}},
    {0, {"Almost there! Just 1 more tape", "earns a secret competition invite!"}},
    {1, {"Congratulations! Prepare", "yourself for ROSWELL."}},
    {0, {"Only 3 tapes remain", "in the entire game!"}},
    {0, {"The law is on to you and", "moving fast. Just 2 tapes left\x85 "}},
    {0, {"The cops are closing in.", "Stay alert. Only 1 tape to go\x85 "}},
    {1, {"You're busted!", "OFFICER VARK has arrived!"}},
};

// Writes eight rows, the empty row 0 included, so a table passed here needs room for eight. A null
// die or ai selects CBody's function for that row, while destructor and delete_stuff have no such
// fallback and must be real names. EveryFrame, LightingChanged and Hit are CBody's for both
// callers.
void body_rows(PsxVtableEntry* table, const char* destructor, const char* die, const char* ai,
               const char* delete_stuff) {
  const u32 rows[8] = {0,
                       synthetic_code_address(destructor),
                       die ? synthetic_code_address(die) : at::CBody_Die.address,
                       ai ? synthetic_code_address(ai) : at::CBody_AI.address,
                       at::CBody_EveryFrame.address,
                       at::CBody_LightingChanged.address,
                       at::CBody_Hit.address,
                       synthetic_code_address(delete_stuff)};
  for (u32 i = 0; i < 8; ++i) table[i] = {0, 0, rows[i]};
}

void seed_pickups() {
  body_rows(CPowerUp_vtable, "CPowerUp::~CPowerUp", "CPowerUp::Die", "CPowerUp::AI", "CPowerUp::DeleteStuff");
  // The two nulls leave CBody_Die in row 2 and CBody_AI in row 3.
  body_rows(CTape_vtable, "CTape::~CTape", nullptr, nullptr, "CTape::DeleteStuff");
  for (s32 i = 0; i < TAPE_CAPTIONS; ++i) {
    TapeCaptions[i].reward = kCaptions[i].reward;
    for (s32 l = 0; l < 3; ++l) {
      const char* line = kCaptions[i].lines[l];
      // An absent line is stored as 0, not as the address of an empty string.
      TapeCaptions[i].lines[l] = line ? synthetic_string(line) : 0;
    }
  }
}

}  // namespace

GAME_IMAGE_SEED("pickups", seed_pickups);
