// The replay recorder's field widths and class prefixes, and the first camera points' flags.
#include "game/play/replay/replay.h"
#include "tools/game_image/game_image.h"

namespace {

// Copies the recorder's constant tables into the image, one entry per class, and sets the camera
// point flags.
constexpr s32 kPosWidths[7] = {3, 4, 5, 7, 8, 16, 20};
constexpr s32 kAngleWidths[7] = {2, 4, 5, 6, 7, 9, 12};
constexpr s32 kSpinWidths[7] = {0, 6, 7, 8, 12, -1, -1};
// Class i is i one bits closed by a zero above them: class 2 is 3 in 3 bits, 011. Class 6, the
// last, needs no zero.
constexpr s32 kPrefixCodes[7] = {0, 1, 3, 7, 15, 31, 63};
constexpr s32 kPrefixLengths[7] = {1, 2, 3, 4, 5, 6, 6};
constexpr u32 kCameraPointFlags[8] = {0x532, 0x550, 0x51E, 0x53C, 0x532, 0x550, 0x51E, 0x800};

void seed_replay() {
  for (int i = 0; i < 7; ++i) {
    VideoPosWidths[i] = kPosWidths[i];
    VideoAngleWidths[i] = kAngleWidths[i];
    VideoSpinWidths[i] = kSpinWidths[i];
    VideoPrefixCodes[i] = kPrefixCodes[i];
    VideoPrefixLengths[i] = kPrefixLengths[i];
  }
  for (u32 i = 0; i < 70; ++i) CamPtFlags[i] = i < 8 ? kCameraPointFlags[i] : 0;
}

}  // namespace

GAME_IMAGE_SEED("replay", seed_replay);
