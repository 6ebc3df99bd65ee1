// The tapes of the award screen: each flies from where it appears to its place while it grows or
// shrinks to its size, hovers and spins, and the tapes whose captions count draw them one after
// the other; the last one written says whether the title and the continue prompt show.
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/play/pickups/pickups.h"
#include "game/play/pickups/pickups_internal.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"
#include "runtime/startup/exe_tables.h"

namespace {

constexpr u16 kTapeModelType = PICKUP_MARKER;  // the tape model
constexpr u32 kTapeModel = 0xd5108e8c;
// A tape hovers at its start through age 60 and lands at age 80. kCaptionFrom is the sum of these
// two, so change them together or the captions won't start with the landing.
constexpr s32 kWait = 60, kFlight = 20;        // frames before it moves, frames it moves
constexpr s32 kCaptionFrom = 80, kCaptionStep = 20;
constexpr s32 kAwardTapes = 5;

// Where the m-th of n captions stands.
struct Point {
  s32 x, y;
};
// Row n - 1, column m: the second of two captions stands at {130, 155}. The columns a short row
// leaves out are zero and aren't read, as m stays below n.
constexpr Point kCaptionAt[kAwardTapes][kAwardTapes] = {
    {{130, 120}},
    {{130, 85}, {130, 155}},
    {{130, 64}, {130, 120}, {130, 176}},
    {{130, 50}, {150, 92}, {130, 134}, {150, 176}},
    {{130, 50}, {150, 85}, {130, 120}, {150, 155}, {130, 190}},
};

// The caption of a tape; none for an index outside the table (a damaged or overfull career).
const TapeCaption* caption_of(const CTape* tape) {
  if (tape->caption >= 0 && tape->caption < TAPE_CAPTIONS) return &TapeCaptions[tape->caption];
  LOG_ONCE("tapes: caption %d is past the caption table; none shown", tape->caption);
  return nullptr;
}

const CTape* award_tape(s32 slot) { return psx_ptr<const CTape>(GTapeAwardObjects[slot]); }

// Whether the tape in a slot of the screen draws its caption: when its caption rewards, always the
// fifth, and the last of the tapes there whatever its caption.
bool contributes(s32 slot) {
  const CTape* tape = award_tape(slot);
  const TapeCaption* c = tape ? caption_of(tape) : nullptr;
  if (!c) return false;
  // Testing for the fifth slot first keeps slot + 1 inside the array. An empty next slot marks the
  // last tape.
  if (slot == kAwardTapes - 1 || !GTapeAwardObjects[slot + 1]) return true;
  return c->reward == 1;
}

void draw_caption(CTape* self, s32 n, s32 m) {
  const TapeCaption* c = caption_of(self);
  const Point at = kCaptionAt[n - 1][m];
  self->caption_x = at.x;
  self->caption_y = at.y;
  const char* lines[3];
  s32 count = 0;
  // Missing lines are closed up, so those present are centred on the point: two lines go 8 above
  // and 8 below it. With no lines the drawing loop doesn't run, so kOffsets isn't indexed with -1.
  for (u32 line : c->lines)
    if (line) lines[count++] = image_string(line);
  static constexpr s32 kOffsets[3][3] = {{0}, {-8, 8}, {-16, 0, 16}};
  Mess_SetTextJustify(TEXT_LEFT);
  Mess_SetScale(224);
  Mess_SetRGB(122, 122, 122, 0);
  for (s32 i = 0; i < count; ++i) Mess_DrawText(at.x, at.y + kOffsets[count - 1][i], lines[i], 0, 0, 256, false);
}

void captions(CTape* self, s32 age) {
  const s32 place = self->place;
  // place is 0 until the front end sets it, so the slot must hold this very tape before it may
  // draw.
  if (place < 0 || place >= kAwardTapes || award_tape(place) != self) return;
  s32 n = 0, m = 0;
  bool mine = false;
  // n becomes the number of captions and m this tape's rank among them. Slots must be filled
  // without gaps, as the walk stops at the first empty one. Three tapes with rewards 1, 0 and 0
  // give n = 2: the middle one is skipped, and the third, with m = 1, draws at {130, 155} from age
  // 101.
  for (s32 slot = 0; slot < kAwardTapes && GTapeAwardObjects[slot]; ++slot) {
    if (!contributes(slot)) continue;
    if (slot < place) ++m;
    if (slot == place) mine = true;
    ++n;
  }
  if (mine && age > kCaptionFrom + kCaptionStep * m) draw_caption(self, n, m);
}

// Straight-line motion: 0 to 4096 at t = 5 gives 4096 * 5 / 20 = 1024. Multiplying before dividing
// keeps the precision; the product fits 32 bits for 20.12 distances up to about 27,000 whole
// units.
s32 towards(s32 from, s32 to, s32 t) { return mips_add(from, mips_mul(mips_sub(to, from), t) / kFlight); }

void delete_stuff(CTape* t) { vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DELETE_STUFF>(t); }

}  // namespace

CVector camera_relative_point(s32 x, s32 y, s32 z) {
  SCamera* camera = M3d_CurrentCamera;
  if (!camera) {
    LOG_ONCE("tapes: no view has been set up; a camera-relative point is taken from the origin");
    return {mips_sll(x, 12), mips_sll(y, 12), mips_sll(z, 12)};
  }
  VECTOR offset = {x, y, z, 0}, world = {};
  // The offset is turned by the view matrix and added to the camera position in whole units, then
  // shifted to 20.12. The result is a fixed world point that doesn't follow the camera afterwards.
  ApplyMatrixLV(&camera->view, &offset, &world);
  return {mips_sll(mips_add(camera->position[0], world.vx), 12), mips_sll(mips_add(camera->position[1], world.vy), 12),
          mips_sll(mips_add(camera->position[2], world.vz), 12)};
}

void CTape_CTape(CTape* self, u16 type, const CVector& start, const CVector& end, s32 scale, s32 target_scale,
                 const CVector& velocity, s32, s32 lifetime) {
  at::CBody_CBody(self);
  self->vtable = CTape_vtable_addr;
  self->bit = 0;
  self->object_type = type;
  self->place = 0;
  self->caption = 0;
  self->start = start;
  self->end = end;
  self->scale_now = self->scale_start = scale;
  self->scale_target = target_scale;
  self->scale[0] = self->scale[1] = self->scale[2] = static_cast<s16>(scale);
  self->lifetime = static_cast<u16>(lifetime);
  self->age = 0;
  // The tape hovers around its start until CTape_AI begins to move the base.
  self->base = start;
  item_position(self) = start;
  self->velocity = velocity;
  self->triple_a[0] = self->triple_a[1] = self->triple_a[2] = 5;
  self->angular_velocity = {0, static_cast<s16>(type == kTapeModelType ? 150 : 100), 0};
  self->acceleration.y = 0x8000;
  self->hover_step = static_cast<u16>(90 + Redbook_Rnd(20));
  self->hover_amplitude = self->hover_now = 50;
  self->radius = 300;
  at::CItem_InitItem(self, "items");
  if (type == kTapeModelType) {
    if (assign_region_model(self, kTapeModel, GItemsRegion)) self->has_model = 1;
    self->captions = TapeCaptions_addr;
  }
  at::CBody_AttachTo(self, &PowerUpList);
  if (!self->has_model) CTape_DontDisplay(self);
}

CTape* Tape_Create(s32 sx, s32 sy, s32 sz, s32 scale, s32 ex, s32 ey, s32 ez, s32 target_scale) {
  const CVector start = camera_relative_point(sx, sy, sz), end = camera_relative_point(ex, ey, ez);
  CTape* t = static_cast<CTape*>(at::CItem_New(sizeof(CTape)));
  CTape_CTape(t, kTapeModelType, start, end, scale, target_scale, CVector{}, 0, POWERUP_PERMANENT);
  // Must follow the constructor, which sets an amplitude of 50 and a random step; the fixed step
  // makes the tapes bob at one rate.
  t->hover_amplitude = t->hover_now = 10;
  t->hover_step = 80;
  t->flags |= ITEM_SCALED;
  return t;
}

void CTape_Destructor(CTape* self, s32 flags) {
  self->vtable = CTape_vtable_addr;
  // The tape's slot in GTapeAwardObjects isn't cleared here. The captions of the other tapes read
  // those slots, so whoever filled one must empty it.
  at::CBody_DeleteFrom(self, &PowerUpList);
  CTape_DeleteStuff(self);
  at::CBody_Destructor(self, DESTROY_ONLY);
  if (flags & 1) at::CItem_Delete(self);
}
PSX_VSLOT(0x800a3060, 1, "CTape::~CTape", CTape_Destructor);

void CTape_DeleteStuff(CTape* self) {
  if (self->bit) vdelete<VTABLE_AT_EFFECT>(psx_ptr<void>(self->bit));
  self->bit = 0;
}
PSX_VSLOT(0x800a3060, 7, "CTape::DeleteStuff", CTape_DeleteStuff);

void CTape_DontDisplay(CTape* self) {
  self->flags |= ITEM_HIDDEN_BOTH;
  delete_stuff(self);
}

void CTape_CreateBit(CTape*) { Bit_CreationFlag = 1; }

s32 CTape_DisplayTitle(CTape*) { return TapeTitleShown; }
s32 CTape_DisplayContinueButton(CTape*) { return TapeContinueShown; }

void CTape_DoPhysics(CTape* self) {
  for (s32 i = 0; i < 3; ++i)
    self->angles[i] = static_cast<s16>((self->angles[i] + (&self->angular_velocity.x)[i]) & 0xfff);
  item_position(self) = self->base;
  item_position(self).y += sine_times(self->hover_phase, self->hover_now) << 12;
  self->hover_phase = static_cast<u16>(self->hover_phase + self->hover_step);
}

void CTape_AI(CTape* self) {
  const s32 age = ++self->age;
  TapeTitleShown = age <= kWait - 1;
  // Place 4 gives 80 + 20 * 4 = 160, so the prompt shows from age 161. Each tape overwrites both
  // flags, so the one updated last decides.
  TapeContinueShown = mips_add(kCaptionFrom, mips_mul(kCaptionStep, self->place)) < age;
  if (age > kWait) {
    const s32 t = age - kWait;
    if (t >= kFlight) {
      self->base = self->end;
      self->hover_now = 0;
      self->scale_now = self->scale_target;
    } else {
      self->base = {towards(self->start.x, self->end.x, t), towards(self->start.y, self->end.y, t),
                    towards(self->start.z, self->end.z, t)};
      self->scale_now = towards(self->scale_start, self->scale_target, t);
      // The hover fades out during the flight, so that little is left to drop at the landing: an
      // amplitude of 10 at t = 5 gives 10 - 50 / 20 = 8.
      self->hover_now = static_cast<u16>(self->hover_amplitude - self->hover_amplitude * t / kFlight);
    }
  }
  self->scale[0] = self->scale[1] = self->scale[2] = static_cast<s16>(self->scale_now);
  captions(self, age);
  CTape_DoPhysics(self);
  if (!self->has_model) CTape_CreateBit(self);
}

namespace {
void walk_captions(ExeTableWalk& walk) {
  for (u32 i = 0; i < u32(TAPE_CAPTIONS); ++i)
    for (u32 l = 0; l < 3; ++l) walk.text(TapeCaptions_addr + i * sizeof(TapeCaption) + offsetof(TapeCaption, lines) + 4 * l);
}
}  // namespace
EXE_TABLE_CHECK("table of the tape award captions", walk_captions);
