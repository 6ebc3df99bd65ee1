// Movies on a level texture and the level's songs: the faces that used the texture pointed at
// the movie picture, the stream started with or without picture buffers, one frame per game
// frame, held while the game is paused, looping at its end, its sound placed by the distance to
// the nearest movie screen; and stopping it.
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/str/str_vlc.h"
#include "game/engine/texture/texture.h"
#include "game/engine/utils/utils.h"
#include "gpu/libgpu/libgpu.h"
#include "media/cd/cd_library.h"
#include "media/mdec/mdec.h"
#include "media/stream/stream_ring.h"
#include "runtime/log/log.h"

namespace {

// Runs a stream alongside the game, either as a picture on a level texture or as a song without
// one. GameFMV_SelectStream must come first, as the size, buffer and disc words it writes are used
// throughout; GameFMV_StartOnTexture then chooses the place in video memory, and GameFMV_StartFMV
// allocates and starts. Each GameFMV_Update sends the codes of an earlier frame to the MDEC and
// fetches the next frame, while strCallback uploads the slices. FmvPictureX is the shared sign of
// a picture target: -1 means there is none.
constexpr u16 FACE_TEXTURED = 0x3;
constexpr u16 MODEL_SHOWS_MOVIE = 0x200;
constexpr u16 TPAGE_15BIT = 0x100;
constexpr s32 FAR_AWAY = 0xffffff;
constexpr u8 NO_REGION = 0xff;

bool game_stopped() { return GamePaused || InMenu || VideoStepping; }

// A slice is 16 pixels wide, at 2 bytes a pixel, or 3 in 24-bit mode.
u32 slice_bytes() { return static_cast<u32>(StreamHeight) * (StreamRgb24 ? 48 : 32); }
s32 picture_halfwords() { return StreamRgb24 ? StreamWidth * 3 / 2 : StreamWidth; }

// The texture's size in video memory: halfwords by its colour mode, and rows.
s32 texture_halfwords(const Texture* t) {
  const s32 pixels = static_cast<u8>(t->u1 - t->u0) + 1;
  // Bits 7-8 of the tpage give the colour mode: 4-bit texels pack four to a halfword and 8-bit
  // texels two, so 128 texels take 32 or 64 halfwords.
  switch ((t->tpage >> 7) & 3) {
    case 0: return (pixels + 3) / 4;
    case 1: return (pixels + 1) / 2;
    default: return pixels;
  }
}
s32 texture_rows(const Texture* t) { return static_cast<u8>(t->v2 - t->v0) + 1; }

// Why a texture cannot take the movie picture, or null when it can.
const char* target_fault(const Texture* t) {
  if (texture_is_dreamcast(t)) return "a Dreamcast texture";
  if ((t->state & texture_state_mask) != texture_in_vram || (t->x == 0 && t->y == 0)) return "not in video memory";
  // The upload is not clipped to the texture, so a larger picture would overwrite its neighbours
  // in video memory.
  if (texture_halfwords(t) < picture_halfwords() || texture_rows(t) < StreamHeight) return "smaller than the picture";
  return nullptr;
}

void retarget_model(SModel* m, u32 page, const Texture* t, bool platform) {
  if (m->face_count == 0) return;
  // The face records follow the header, the vertices and the normals, the latter two at 8 bytes
  // each.
  u8* face = reinterpret_cast<u8*>(m) + sizeof(SModel) + 8 * (m->vertex_count + m->normal_count);
  for (u32 f = 0; f < m->face_count; ++f) {
    const u32 first = *reinterpret_cast<const u32*>(face);
    // The upper half of the first word is the record's size in bytes; shifting by 18 gives words,
    // so 0x001C0003 is 28 bytes, or 7 words.
    const u32 words = first >> 18;
    if (words == 0) return;  // a record of no size: the rest of the model cannot be walked
    const u16 clut = *reinterpret_cast<const u16*>(face + 18), tpage = *reinterpret_cast<const u16*>(face + 22);
    // The clut and tpage can be shared by several textures, so the corners must also lie within
    // this one's rectangle.
    bool inside = (first & FACE_TEXTURED) == FACE_TEXTURED && clut == t->clut && tpage == t->tpage;
    const u32 corners = platform ? 4 : 3;
    static const u32 uv_at[4] = {16, 20, 24, 26};
    for (u32 c = 0; c < corners && inside; ++c) {
      const u8 u = face[uv_at[c]], v = face[uv_at[c] + 1];
      inside = u >= t->u0 && u <= t->u1 && v >= t->v0 && v <= t->v2;
    }
    if (inside) {
      m->flags |= MODEL_SHOWS_MOVIE;
      *reinterpret_cast<u16*>(face + 22) = static_cast<u16>(page);
      // All four corners are halved, even where only three were tested: a u of 200 becomes 100.
      // For a 4-bit or 8-bit texture the new page no longer equals t->tpage, so a second visit to
      // the same model leaves the face alone.
      for (u32 at : uv_at) face[at] = static_cast<u8>(face[at] >> 1);
    }
    face += 4 * words;
  }
}

void retarget_region(u32 region, u32 page, const Texture* t, bool platform) {
  if (region >= region_count) return;
  const SpoolRegion& r = SpoolRegions[region];
  if (!r.models) return;
  // The number of models is stored in the word just before the pointer array; entries of zero are
  // skipped below.
  const u32 count = psx_ref<u32>(r.models - 4);
  for (u32 i = 0; i < count; ++i)
    if (const u32 model = psx_ref<u32>(r.models + 4 * i)) retarget_model(psx_ptr<SModel>(model), page, t, platform);
}

void free_buffer(u32& buffer) {
  if (buffer) at::Mem_Delete(psx_ptr<void>(buffer));
  // Clearing the word lets GameFMV_StopFMV go over the whole table, whichever entries were
  // allocated.
  buffer = 0;
}

// The slice buffers a picture this wide needs: one per 16 pixels, at least one, at most the
// table's room.
u32 slice_count() {
  u32 n = static_cast<u32>(StreamWidth) >> 4;
  if (n == 0) n = 1;
  // With fewer buffers than slices strCallback wraps round: the 20 slices of a 320-pixel picture
  // use buffers 0 to 17 and then 0 and 1 again.
  if (n > MOVIE_SLICE_BUFFERS) {
    log_line("movie: a picture %d wide is drawn in %u slices at most", StreamWidth, MOVIE_SLICE_BUFFERS);
    n = MOVIE_SLICE_BUFFERS;
  }
  return n;
}

// The registered screen nearest to the first camera (screen 0 when none is registered).
const CVector& nearest_screen() {
  u32 best = 0;
  const CBody* camera = CameraList;
  if (camera) {
    const CVector eye{camera->pos[0], camera->pos[1], camera->pos[2]};
    s32 nearest = FAR_AWAY;
    const u32 count = FmvScreenCount < MOVIE_SCREENS ? FmvScreenCount : MOVIE_SCREENS;
    for (u32 i = 0; i < count; ++i) {
      const s32 d = Utils_CrapDist(FmvScreens[i], eye);
      // On a tie the lower index stays, and a screen at FAR_AWAY or beyond is not chosen over
      // screen 0.
      if (d < nearest) {
        nearest = d;
        best = i;
      }
    }
  }
  return FmvScreens[best];
}

}  // namespace

void GameFMV_StartOnTexture(u32 checksum) {
  // Set before the checks, so every early return leaves no picture target and strCallback uploads
  // nothing.
  FmvPictureX = -1;
  if (StreamPlaying || GameMode == GAMEMODE_HORSE) return;
  Texture* t = Spool_FindTextureEntry(checksum);
  if (!t) return;
  if (const char* fault = target_fault(t)) {
    log_line("movie: texture %08x is %s; the movie is not shown on it", checksum, fault);
    return;
  }
  FmvPictureX = t->x;
  FmvPictureY = t->y;
  const RECT area{t->x, t->y, StreamWidth, StreamHeight};
  // Paints over the old texels, which would show as noise through the retargeted faces until the
  // first picture arrives.
  at::ClearImage(&area, 8, 8, 8);
  FmvPictureEndX = static_cast<u16>(FmvPictureX + picture_halfwords());
  const u32 x = static_cast<u16>(t->x), y = static_cast<u16>(t->y);
  // Bits 0-3 hold x / 64, bit 4 the 256 row bit and bit 11 the 512 row bit: a texture at (640,
  // 256) gives 0x100 + 0xa + 0x10 = 0x11a.
  const u32 page = TPAGE_15BIT | ((x >> 6) & 0xf) | ((y >> 4) & 0x10) | ((y << 2) & 0x800);
  at::GameFMV_RetargetFaces(page, t);
}
PSX_C(0x800229ec, "GameFMV_StartOnTexture", GameFMV_StartOnTexture);

void GameFMV_RetargetFaces(u32 page, Texture* texture) {
  // A negative entry holds no region. Environment faces are matched on three corners, platform
  // faces on all four.
  for (s32 region : EnvRegion)
    if (region >= 0) retarget_region(static_cast<u32>(region), page, texture, false);
  for (const Item* item = PlatformList; item; item = psx_ptr<const Item>(item->next))
    if (item->region != NO_REGION) retarget_region(item->region, page, texture, true);
}
PSX_C(0x800237b4, "GameFMV_RetargetFaces", GameFMV_RetargetFaces);

void GameFMV_AddScreen(const CVector* position) {
  // Screens have to be added before the stream starts, and GameFMV_StopFMV empties the list again.
  if (StreamPlaying || FmvScreenCount >= MOVIE_SCREENS) return;
  FmvScreens[FmvScreenCount++] = *position;
}
PSX_C(0x80022aec, "GameFMV_AddScreen", GameFMV_AddScreen);

void GameFMV_RequestStop() { FmvStopRequest = 1; }
PSX_C(0x80023260, "GameFMV_RequestStop", GameFMV_RequestStop);

void GameFMV_StartFMV(s32 allocate) {
  if (StreamPlaying || StreamLba == 0) return;
  FmvSlice = RECT{FmvPictureX, FmvPictureY, static_cast<s16>(StreamRgb24 ? 24 : 16), StreamHeight};
  FmvHeld = StreamFullScreen = FmvSliceIndex = FmvVlcIndex = FmvFrameReady = 0;
  FmvSliceCount = static_cast<u8>(slice_count());
  if (allocate) {
    for (u32& b : FmvVlcBuffers) b = psx_addr(at::Mem_NewX(StreamVlcBytes, 1, 1));
    FmvRing = psx_addr(at::Mem_NewX(StreamRingSectors * 2048, 1, 1));
    for (u32 i = 0; i < FmvSliceCount; ++i) FmvSliceBuffers[i] = psx_addr(at::Mem_NewX(slice_bytes(), 1, 1));
    at::DecDCTvlcBuild3();
  } else {
    // A song needs the ring too: strNext finds the end of the stream from the frame numbers that
    // pass through it. With no code buffers strNextVlc just drops the frames.
    FmvRing = psx_addr(at::Mem_NewX(StreamRingSectors * 2048, 1, 1));
  }
  StreamPlaying = 1;
  StreamFinished = 0;
  at::strInit();
  at::strNextVlc(1);  // its codes are not marked ready: the first frame is not shown
}
PSX_C(0x80023270, "GameFMV_StartFMV", GameFMV_StartFMV);

void GameFMV_StopFMV() {
  // Cleared even when nothing is playing, so screens registered for a stream that never started do
  // not remain.
  FmvScreenCount = 0;
  FmvStopRequest = 0;
  if (!StreamPlaying) return;
  u8 silent[4] = {0, 0, 0, 0};
  at::CdMix(silent);
  StreamPlaying = 0;
  // The callback and the ring go before the buffers are freed, since a late slice would be read
  // from released memory.
  at::DecDCToutCallback(0);
  at::StUnSetRing();
  CdPosition position{};
  at::CdIntToPos(static_cast<int>(StreamLba), &position);
  at::CdControl(CdlSeekP, reinterpret_cast<u8*>(&position), nullptr);
  free_buffer(FmvRing);
  // Covers the whole table rather than FmvSliceCount entries; unused ones are zero and are
  // skipped.
  for (u32 i = 0; i < MOVIE_SLICE_BUFFERS; ++i) free_buffer(FmvSliceBuffers[i]);
  for (u32& b : FmvVlcBuffers) free_buffer(b);
  if (FmvPictureX != -1) {
    const RECT area{FmvPictureX, FmvPictureY, StreamWidth, StreamHeight};
    at::ClearImage(&area, 1, 1, 1);
  }
}
PSX_C(0x800233d0, "GameFMV_StopFMV", GameFMV_StopFMV);

void GameFMV_Restart() {
  at::GameFMV_StopFMV();
  // Must follow the stop, as selection does nothing while a stream plays. Being non-negative, 2
  // means the song at the music position, not table entry 2.
  at::GameFMV_SelectStream(2);
  const CVector origin{0, 0, 0};
  at::GameFMV_AddScreen(&origin);
  // GameFMV_StopFMV leaves FmvPictureX as it was, so picture buffers are allocated only if there
  // is still a target.
  at::GameFMV_StartFMV(FmvPictureX != -1);
}
PSX_C(0x80023528, "GameFMV_Restart", GameFMV_Restart);

void GameFMV_Update(s32 decode) {
  // A countdown of zero keeps placement off; once running, it places the sound on every fourth
  // update, even if no stream is playing.
  if (FmvPlaceCountdown != 0 && --FmvPlaceCountdown == 0) {
    at::Redbook_SetSpatialVolume(&nearest_screen());
    FmvPlaceCountdown = MOVIE_PLACEMENT_INTERVAL;
  }
  if (!StreamPlaying) return;
  at::DecDCTvlcBuild3();
  if (FmvHeld) {
    if (!game_stopped()) {
      FmvHeld = 0;
      at::StSetMask(0, 0, 0xFFFFFFFFu);
      // Reads on without a new Setloc, unlike strKickCD, which would go back to the start of the
      // stream.
      at::CdRead2(MOVIE_CD_MODE);
    }
    return;
  }
  if (StreamFinished) {  // songs and texture movies loop
    StreamFinished = 0;
    at::strKickCD();
  }
  if (FmvFrameReady && FmvVlcBuffers[FmvVlcIndex & 1] && FmvSliceBuffers[FmvSliceIndex % MOVIE_SLICE_BUFFERS]) {
    at::DecDCTin(FmvVlcBuffers[FmvVlcIndex & 1], 2);
    // Flipped before strNextVlc below, so the next frame's codes go to the other buffer and not
    // over those just given to the MDEC.
    FmvVlcIndex = 1 - (FmvVlcIndex & 1);
    // Starts the first slice only; strCallback requests the rest of the picture.
    at::DecDCTReadOut(FmvSliceBuffers[FmvSliceIndex % MOVIE_SLICE_BUFFERS], FmvSlice.w * FmvSlice.h / 2);
  }
  FmvFrameReady = static_cast<u32>(at::strNextVlc(decode));
  // Checked after the fetch, so a frame taken in this update stays ready through the hold and is
  // decoded on the update after the one that resumes.
  if (game_stopped() && !FmvHeld) {
    FmvHeld = 1;
    at::StSetMask(1, 0, 0xFFFFFFFFu);
    at::CdControlB(CdlPause, nullptr, nullptr);
  }
}
PSX_C(0x8002357c, "GameFMV_Update", GameFMV_Update);
