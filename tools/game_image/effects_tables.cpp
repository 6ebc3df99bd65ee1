// The effects' data: the look the next sparks take until a creator sets its own (one-pixel,
// semi-transparent, grey 128 fading by 4 a step), and the tables of the placed effects, whose
// rows the program binds.
#include "game/world/effects/effects.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_effects() {
  Bit_SparkTrajectory = {0, 0, 0};
  Bit_SparkCone = {0, 0, 0};
  Bit_SparkSize = 1;
  Bit_SparkSemiTrans = 1;
  for (int i = 0; i < 3; ++i) Bit_SparkRGB[i] = 128, Bit_SparkFadeRGB[i] = 4;

  CLight_vtable[0] = {0, 0, 0};
  CLight_vtable[1] = {0, 0, synthetic_code_address("CLight::~CLight")};
  CLight_vtable[2] = {0, 0, synthetic_code_address("CLight::Move")};
  CSmokeJet_vtable[0] = {0, 0, 0};
  CSmokeJet_vtable[1] = {0, 0, synthetic_code_address("CSmokeJet::~CSmokeJet")};
  CSmokeJet_vtable[2] = {0, 0, synthetic_code_address("CSmokeJet::Move")};
  CSmokeJet_vtable[3] = {0, 0, synthetic_code_address("CSmokeJet::Display")};
  CShatterBit_vtable[0] = {0, 0, 0};
  CShatterBit_vtable[1] = {0, 0, synthetic_code_address("CShatterBit::~CShatterBit")};
  CShatterBit_vtable[2] = {0, 0, synthetic_code_address("CShatterBit::Move")};
  CFlatRipple_vtable[0] = {0, 0, 0};
  CFlatRipple_vtable[1] = {0, 0, synthetic_code_address("CFlatRipple::~CFlatRipple")};
  CFlatRipple_vtable[2] = {0, 0, synthetic_code_address("CFlatRipple::Move")};
}

}  // namespace

GAME_IMAGE_SEED("effects", seed_effects);
