// Glows: a fan of gouraud triangles round a centre with fading fringe rings (pick-ups, lights);
// the radial points and the ring entries share one heap block. The wobbly glow swings each of
// its eight radii on a sine of its own speed.
#include "game/engine/heap/heap.h"
#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

// The primitive code fills the top byte of a colour word, above blue, green and red, so or-ing it
// with rgb() sets the primitive and its colour in one store.
constexpr u32 kCentreCode = 0x32000000;  // semi-transparent gouraud triangle
constexpr u32 kRingCode = 0x3a000000;    // semi-transparent gouraud quad
constexpr u32 kWobblyPoints = 8;

// Red takes the low byte and the top byte stays zero, so a word made by this alone carries no
// primitive code.
u32 rgb(u8 r, u8 g, u8 b) { return r | g << 8 | static_cast<u32>(b) << 16; }

SGlowEntry* radial(CGlow* self) { return psx_ptr<SGlowEntry>(self->radial); }
// The rings lie one after another, count entries each: with 8 points, entry 3 of ring 1 is entry
// 11 from rings. Nothing is checked here, so the callers test the block and k first.
SGlowEntry* ring(CGlow* self, u32 k) { return psx_ptr<SGlowEntry>(self->rings) + k * self->count; }

// N points, M rings, the rings black, every segment drawn, on the glow list.
void set_up(CGlow* self, u32 n, u32 m) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CGlow");
  self->count = n;
  self->ring_count = m;
  // A full turn is 4096, so 8 points stand 512 apart. n must not be zero.
  self->angle_step = static_cast<s16>(4096 / n);
  // One block holds n radial entries and then n for each ring: 8 points and 1 ring take 16
  // entries.
  auto* entries = static_cast<SGlowEntry*>(at::Mem_NewX(n * (m + 1) * sizeof(SGlowEntry), 0, 1));
  self->radial = psx_addr(entries);
  // rings points into the block that radial owns, so it must not be freed by itself. Without a
  // block both handles are empty and the setters do nothing.
  self->rings = entries ? psx_addr(entries + n) : 0;
  // The rings are contiguous, so one index from ring 0 runs through all n * m entries.
  for (u32 i = 0; entries && i < n * m; ++i) ring(self, 0)[i].colour = kRingCode;
  self->centre_colour = kCentreCode;
  self->segment_mask = 0xffffffff;
  CBit_AttachTo(self, &GlowBitList);
}

}  // namespace

// A glow of no points would divide its turn by zero: it has two.
void CGlow_CGlow(CGlow* self, u32 n, u32 m) { set_up(self, 2 * (n ? n : 1), m); }

void CGlow_CGlowAt(CGlow* self, const CVector* position, s32 radius, s32 ring_width, u8 r, u8 g, u8 b, u8 r2,
                   u8 g2, u8 b2) {
  set_up(self, 8, 1);
  self->position = *position;
  // The glow is already on the list at this point, with its position set but no points to fill.
  if (!self->radial) return;
  self->centre_colour = kCentreCode | rgb(r, g, b);
  for (u32 i = 0; i < self->count; ++i) {
    radial(self)[i] = {radius, rgb(r2, g2, b2)};
    ring(self, 0)[i] = {ring_width, kRingCode};
  }
}

void CGlow_Destructor(CGlow* self, s32 flags) {
  // A derived destructor has put its own table in place before it calls this one, so the table
  // goes back to CGlow's. Bit 0 of flags asks for the final CBit_Delete; derived destructors pass
  // 0 and make that call themselves, so it happens once.
  self->vtable = psx_owned_table("CGlow");
  CBit_DeleteFrom(self, &GlowBitList);
  if (self->radial) at::Mem_Delete(psx_ptr<void>(self->radial));
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CGlow", 1, "CGlow::~CGlow", CGlow_Destructor);
PSX_OWN_VSLOT("CGlow", 2, "CBit::Move", CBit_Move);

void CGlow_SetRadius(CGlow* self, s32 radius) {
  for (u32 i = 0; self->radial && i < self->count; ++i) radial(self)[i].radius = radius;
}

void CGlow_SetFringeWidth(CGlow* self, u32 k, s32 width) {
  if (!self->rings || k >= self->ring_count) return;
  for (u32 i = 0; i < self->count; ++i) ring(self, k)[i].radius = width;
}

// The whole word is replaced, so the triangle code has to be put back with the colour.
void CGlow_SetCentreRGB(CGlow* self, u8 r, u8 g, u8 b) { self->centre_colour = kCentreCode | rgb(r, g, b); }

void CGlow_SetRGB(CGlow* self, u8 r, u8 g, u8 b) {
  for (u32 i = 0; self->radial && i < self->count; ++i) radial(self)[i].colour = rgb(r, g, b);
}

void CGlow_SetFringeRGB(CGlow* self, u32 k, u8 r, u8 g, u8 b) {
  if (!self->rings || k >= self->ring_count) return;
  for (u32 i = 0; i < self->count; ++i) ring(self, k)[i].colour = kRingCode | rgb(r, g, b);
}

// Gives one spoke the same colour from its radial point out through all the rings, so it does not
// fade outwards. The points beside it keep theirs.
void CGlow_SetRadialRGB(CGlow* self, u32 point, u8 r, u8 g, u8 b) {
  if (!self->radial || point >= self->count) return;
  const u32 word = kRingCode | rgb(r, g, b);
  radial(self)[point].colour = word;
  for (u32 k = 0; k < self->ring_count; ++k) ring(self, k)[point].colour = word;
}

void CWobblyGlow_CWobblyGlow(CWobblyGlow* self, const CVector* position, s32 radius, s32 ring_width, s32 wobble,
                             u8 r, u8 g, u8 b, u8 r2, u8 g2, u8 b2) {
  CGlow_CGlowAt(self, position, radius, ring_width, r, g, b, r2, g2, b2);
  // The base constructor has just stored CGlow's table, so this must come after it.
  self->vtable = psx_owned_table("CWobblyGlow");
  self->base_radius = radius;
  // wobble counts in 256ths of the radius: radius 1000 with wobble 64 swings by 250 either way.
  // The product is taken in 64 bits because it can outgrow 32.
  self->amplitude = static_cast<s32>(static_cast<s64>(radius) * wobble / 256);
  for (u32 i = 0; i < kWobblyPoints; ++i) {
    self->phase[i] = Redbook_Rnd(4096);
    // 50 to 99 angle units a move, so a full swing takes about 42 to 82 moves, and the random
    // phases keep the points from moving together.
    self->speed[i] = Redbook_Rnd(50) + 50;
  }
}

void CWobblyGlow_Destructor(CWobblyGlow* self, s32 flags) {
  self->vtable = psx_owned_table("CWobblyGlow");
  CGlow_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CWobblyGlow", 1, "CWobblyGlow::~CWobblyGlow", CWobblyGlow_Destructor);

void CWobblyGlow_Move(CWobblyGlow* self) {
  for (u32 i = 0; self->radial && i < kWobblyPoints && i < self->count; ++i) {
    // Added unsigned so that overflow wraps; a wrap does not jump the sine, since 2^32 is a whole
    // number of 4096-unit turns.
    self->phase[i] = static_cast<s32>(static_cast<u32>(self->phase[i]) + static_cast<u32>(self->speed[i]));
    const s32 sine = sin_cos_of(self->phase[i] & 0xfff).sin;
    // The sine has 12 fraction bits: sine 2048 with amplitude 250 adds 125 to the base radius. The
    // radius is rebuilt from base_radius at each move, so one set through CGlow_SetRadius lasts
    // until the next move.
    radial(self)[i].radius = static_cast<s32>(static_cast<s64>(sine) * self->amplitude / 4096) + self->base_radius;
  }
}
PSX_OWN_VSLOT("CWobblyGlow", 2, "CWobblyGlow::Move", CWobblyGlow_Move);
