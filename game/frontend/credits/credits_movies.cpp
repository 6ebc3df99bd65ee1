// The music list's background: the ten music videos one after another, each faded in, held and
// faded out at a place of its own, drawn at twice their 96 x 64 size from the video-memory area
// the movie player decodes into.
#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/frontend/credits/credits.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/drawn_quad.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/clock/vsync.h"
#include "runtime/debug/drawn_text.h"

namespace {

enum : s32 { FADING_IN = 0, HOLDING = 1, FADING_OUT = 2 };
constexpr s32 kFadeStep = 2, kFull = 128;
constexpr s16 kPictureX = 512, kPictureEndX = 608, kPictureY = 0;
constexpr s16 kWidth = 192, kHeight = 128;  // the 96 x 64 picture at twice its size
constexpr u8 kU = 96, kV = 64;
constexpr u32 kRangeX = 320, kRangeY = 112;

POLY_FT4* quad() { return psx_ptr<POLY_FT4>(GCreditsMovieQuad); }

void set_colour(POLY_FT4* q, s32 level) { q->r0 = q->g0 = q->b0 = u8(level); }

// The vertical-blank count serves as a varying position.
s32 varying(u32 range) { return s32((u32(at::VSync(1)) + u32(at::VSync(-1))) % range); }

void start_next_movie() {
  const u32 index = u32(GCreditsMovieIndex) < CREDITS_MOVIES ? u32(GCreditsMovieIndex) : 0;
  at::GameFMV_SelectStream(GCreditsMovieList[index]);  // the playlist's selection is bound over it
  FmvPictureX = kPictureX;
  FmvPictureEndX = u16(kPictureEndX);
  FmvPictureY = kPictureY;
  at::GameFMV_StartFMV(1);
  GCreditsMovieX = varying(kRangeX);
  GCreditsMovieY = varying(kRangeY);
}

void fade(POLY_FT4* q) {
  switch (GCreditsMovieState) {
    case FADING_IN:
      set_colour(q, GCreditsMovieLevel);
      GCreditsMovieLevel += kFadeStep;
      if (GCreditsMovieLevel > kFull - 1) {
        GCreditsMovieState = HOLDING;
        GCreditsMovieLevel = CREDITS_HOLD_PASSES;
      }
      break;
    case HOLDING:
      if (--GCreditsMovieLevel == 0) {
        GCreditsMovieState = FADING_OUT;
        GCreditsMovieLevel = kFull;
      }
      break;
    default:
      set_colour(q, GCreditsMovieLevel);
      GCreditsMovieLevel -= kFadeStep;
      if (GCreditsMovieLevel <= 0) {
        GCreditsMovieState = FADING_IN;
        GCreditsMovieLevel = 0;
        GCreditsMovieIndex = GCreditsMovieIndex + 1 >= s32(CREDITS_MOVIES) ? 0 : GCreditsMovieIndex + 1;
        at::GameFMV_StopFMV();
      }
      break;
  }
}

void place(POLY_FT4* q) {
  const s16 x = s16(GCreditsMovieX), y = s16(GCreditsMovieY);
  q->x0 = x, q->y0 = y;
  q->x1 = s16(x + kWidth), q->y1 = y;
  q->x2 = x, q->y2 = s16(y + kHeight);
  q->x3 = s16(x + kWidth), q->y3 = s16(y + kHeight);
}

}  // namespace

void Credits_MovieBackground(s32 step) {
  if (step == 0) {
    GCreditsMovieState = FADING_IN;
    GCreditsMovieLevel = 0;
    GCreditsMovieIndex = 0;
    POLY_FT4* q = static_cast<POLY_FT4*>(at::Mem_NewX(sizeof(POLY_FT4), 1, 1));
    *q = {};
    q->tag = 9u << 24;
    q->code = 0x2C;
    q->u0 = 0, q->v0 = 0;
    q->u1 = kU, q->v1 = 0;
    q->tpage = CREDITS_MOVIE_TPAGE;
    q->u2 = 0, q->v2 = kV;
    q->u3 = kU, q->v3 = kV;
    GCreditsMovieQuad = psx_addr(q);
    return;
  }
  if (!GCreditsMovieQuad) return;
  if (step == 2) {
    at::GameFMV_StopFMV();
    at::Mem_Delete(quad());
    GCreditsMovieQuad = 0;
    return;
  }
  if (step != 1) return;
  POLY_FT4* q = quad();
  if (GCreditsMovieState == FADING_IN && GCreditsMovieLevel == 0) start_next_movie();
  fade(q);
  at::GameFMV_Update(1);
  if (StreamFinished) {
    GCreditsMovieState = FADING_IN;
    GCreditsMovieLevel = 0;
  }
  place(q);
  drawn_sprite_named(GCreditsMovieQuad, "(movie)");  // for the notes of what is drawn
  drawn_sprite_note(psx_addr(CurDispBuf), PrimPtr, GCreditsMovieQuad, drawn_sprite_of(*q));
  if (drawn_text_recording && drawn_sprite_hides(GCreditsMovieQuad)) return;
  // Where DrawColoredBox would link a box now, without taking a depth.
  at::AddPrim(gfx2d_entry(false), q);
}
