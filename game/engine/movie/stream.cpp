// The stream itself: its start on the CD, frames taken from the St ring and turned into MDEC
// codes, and the MDEC's callback that uploads each decoded slice and starts the next.
#include "game/engine/movie/movie.h"
#include "game/engine/str/str_vlc.h"
#include "gpu/libgpu/libgpu.h"
#include "media/cd/cd_library.h"
#include "media/mdec/mdec.h"
#include "media/stream/stream_ring.h"
#include "runtime/log/log.h"

namespace {

constexpr u8 CD_STATUS_MOTOR_ON = 0x02;
constexpr u8 CD_STATUS_LID_OPEN = 0x10;

ReportedSites<1> reported_large_frame;

// Whether a frame's MDEC codes (word 0's low half counts their words, after the length word)
// fit in a bit-stream buffer of the stream's size.
bool fits_vlc_buffer(u32 frame) {
  const u32 words = psx_ref<u32>(frame) & 0xFFFF;
  if ((words + 1) * 4 <= StreamVlcBytes) return true;
  if (reported_large_frame.add(1))
    log_line("movie: frame %u needs %u bytes of codes, more than its buffer's %u; such frames are dropped",
             FmvFrameNumber, (words + 1) * 4, StreamVlcBytes);
  return false;
}

}  // namespace

void strInit() {
  at::DecDCTReset(0);
  at::DecDCToutCallback(at::strCallback.address);
  at::StSetRing(FmvRing, StreamRingSectors);
  at::StSetStream(StreamRgb24, 0, 0xFFFFFFFFu, 0, 0);
  FmvStreamWord0 = 0;
  FmvStreamWord1 = 1;
  FmvStreamWord2 = 0;
  at::strKickCD();
  at::CdControlF(CdlDemute, nullptr);
}
PSX_C(0x80023cb8, "strInit", strInit);

void strKickCD() {
  CdPosition position{};
  at::CdIntToPos(static_cast<int>(StreamLba), &position);
  u8 mode = 0x80;
  do {
    while (!at::CdControl(CdlSetloc, reinterpret_cast<u8*>(&position), nullptr)) {
    }
    while (!at::CdControl(CdlSetmode, &mode, nullptr)) {
    }
  } while (!at::CdRead2(MOVIE_CD_MODE));
}
PSX_C(0x80023f44, "strKickCD", strKickCD);

void handleLidOpen() {
  u8 result[8] = {};
  do at::CdControlB(CdlNop, nullptr, result);
  while (result[0] & CD_STATUS_LID_OPEN);
  at::CdControlB(CdlGetTN, nullptr, result);
  if (result[0] & CD_STATUS_MOTOR_ON) return;
  do at::CdControlB(CdlNop, nullptr, result);
  while (!(result[0] & CD_STATUS_MOTOR_ON));
}
PSX_C(0x80023c48, "handleLidOpen", handleLidOpen);

u32 strNext() {
  u32 data = 0, header = 0;
  if (at::StGetNext(psx_addr(&data), psx_addr(&header)) != 0) return 0;
  FmvFrameNumber = psx_ptr<StrSectorHeader>(header)->frame_number;
  if (static_cast<s32>(FmvFrameNumber) >= static_cast<s32>(StreamEndFrame)) StreamFinished = 1;
  return data;
}
PSX_C(0x80023e88, "strNext", strNext);

s32 strNextVlc(s32 decode) {
  const u32 frame = at::strNext();
  if (!frame) return 0;
  // A stream started without buffers only drops its frames.
  const u32 vlc = FmvVlcBuffers[FmvVlcIndex & 1];
  const bool decoded = decode != 0 && vlc != 0 && fits_vlc_buffer(frame);
  if (decoded) at::DecDCTvlc3(frame, vlc);
  at::StFreeRing(frame);
  return decoded ? decode : 0;
}
PSX_C(0x80023edc, "strNextVlc", strNextVlc);

void strCallback() {
  const RECT done = FmvSlice;
  const u32 buffer = FmvSliceBuffers[FmvSliceIndex % MOVIE_SLICE_BUFFERS];
  FmvSliceIndex = FmvSliceIndex + 1 >= FmvSliceCount ? 0 : FmvSliceIndex + 1;
  FmvSlice.x = static_cast<s16>(FmvSlice.x + FmvSlice.w);
  if (FmvSlice.x < static_cast<s32>(FmvPictureEndX)) {
    at::DecDCTReadOut(FmvSliceBuffers[FmvSliceIndex], FmvSlice.w * FmvSlice.h / 2);
  } else {
    // The picture is complete; a full-screen movie draws the next into the other half.
    FmvSlice.x = FmvPictureX;
    if (StreamFullScreen) FmvSlice.y = static_cast<s16>(FmvSlice.y < 256 ? FmvSlice.y + 256 : FmvSlice.y - 256);
  }
  if (FmvPictureX != -1) at::LoadImage(&done, psx_ptr<const u32>(buffer));
}
PSX_C(0x80023d3c, "strCallback", strCallback);

// The static initialisers of this file and its neighbour do nothing.
void GameFMV_StaticInit() {}
PSX_C(0x80023fe8, "GameFMV_StaticInit", GameFMV_StaticInit);
void DecDCTvlc_StaticInit() {}
PSX_C(0x80022490, "DecDCTvlc_StaticInit", DecDCTvlc_StaticInit);
