// Breaking level geometry: an item's faces become tumbling textured shards (opaque textured
// faces, split into 2^depth triangles that each make a CShatterBit) or bursts of glass slivers
// (every other face); a broken face may also leave its model for good.
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/engine/utils/utils.h"
#include "game/world/collide/collide.h"
#include "game/world/effects/effects.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

using namespace m3d_gte;

namespace {

constexpr u16 kFaceTexture = 0x0001, kFaceOwnTextureWords = 0x0002, kFaceTriangle = 0x0010, kFaceWindow = 0x0020,
              kFaceDrawn = 0x0040, kFaceKind = 0x0180, kFaceVertexColours = 0x0800;
constexpr u16 kCollisionOff = 0x1, kCollisionBreakable = 0x8;
constexpr s32 kShardGravity = 20500;
constexpr s32 kMostShardFaces = 6;
constexpr s32 kGlassFloorAbove = 500, kGlassFloorDepth = 3000;

// Needs the texture bit set and the 0x0040 bit clear. Shatter_Face clears that same bit on faces
// it removes, so it has to ask this before it does so.
bool opaque_textured(u16 flags) { return (flags & (kFaceTexture | kFaceDrawn)) == kFaceTexture; }

// Through the GTE's rotation and translation as loaded: whole units in MAC1-MAC3.
CVector transform_whole(s32 x, s32 y, s32 z) {
  // The result depends on what load_rotation and M3dAsm_SetTransVector loaded last, so both must
  // have run for the right object.
  set_v(0, x, y, z);
  gte_command(mvmva(true, MX_RT, V_V0, CV_TR));
  return {mac(1), mac(2), mac(3)};
}

// Replaces the GTE's rotation and does not put the old one back.
void load_rotation(const CSVector& angles) {
  const SVECTOR a{angles.x, angles.y, angles.z, 0};
  MATRIX m{};
  at::M3dAsm_RotMatrix(&a, &m);
  SetRotMatrix(&m);
}

// Keeps the low 16 bits of each part, so it suits offsets within -32768 to 32767, not world
// positions.
CSVector to_csvector(const CVector& v) {
  return {static_cast<s16>(v.x), static_cast<s16>(v.y), static_cast<s16>(v.z)};
}

// The normal of the face being broken, which Shatter_Face selects before any piece is made; its
// parts are 4.12.
const SVertex& shatter_normal() { return psx_ref<const SVertex>(Shatter_Normal); }

// A texture coordinate pair u + (v << 8) as its two bytes.
struct Uv {
  s32 u, v;
};
Uv uv_of(u16 word) { return {word & 0xff, word >> 8}; }
// k counts eighths of the way from x to y: from u 10 to u 50 with k = 2 gives 20, and k = 8 gives
// y itself.
Uv uv_between(Uv x, Uv y, s32 k) { return {x.u + ((y.u - x.u) * k >> 3), x.v + ((y.v - x.v) * k >> 3)}; }
// The same eighths as uv_between, so a cut point and its texture coordinate stay together. The
// multiplication is done in 32 bits, so with k up to 8 the sides must be shorter than 65536 whole
// units.
CVector point_between(const CVector& x, const CVector& y, s32 k) {
  return {x.x + ((y.x - x.x) * k >> 3), x.y + ((y.y - x.y) * k >> 3), x.z + ((y.z - x.z) * k >> 3)};
}

void split(const CVector& a, const CVector& b, const CVector& c, Uv ua, Uv ub, Uv uc, u32 window, s32 depth) {
  at::Split(&a, &b, &c, ua.u, ua.v, ub.u, ub.v, uc.u, uc.v, window, depth);
}

}  // namespace

// ---- shards --------------------------------------------------------------------------------

void CChunkBit_CChunkBit(CChunkBit* self, const CSVector* a, const CSVector* b, const CSVector* c) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CChunkBit");
  self->kind = BIT_KIND_CHUNK;
  // The corners are whole units around the bit's position and turn with its angles. With the apex
  // below they make a four-cornered solid.
  self->local[0] = {a->x, a->y, a->z, 0};
  self->local[1] = {b->x, b->y, b->z, 0};
  self->local[2] = {c->x, c->y, c->z, 0};
  // The apex stands 128..223 units off the triangle along (C - A) x (B - A).
  const s32 e1[3] = {c->x - a->x, c->y - a->y, c->z - a->z}, e2[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
  // The order of the corners decides which side the apex falls on: swapping B and C turns this
  // vector round.
  const CVector cross{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  CVector unit;
  Utils_CalcUnit(unit, cross);
  const s32 height = Redbook_Rnd(96) + 128;
  // The unit vector is 4.12, so a part of 4096 with height 150 gives 150. The apex is measured
  // from the local origin, not from a corner; Split puts that origin at the triangle's middle.
  self->local[3] = {static_cast<s16>(unit.x * height >> 12), static_cast<s16>(unit.y * height >> 12),
                    static_cast<s16>(unit.z * height >> 12), 0};
  CBit_AttachTo(self, &ChunkBitList);
}

void CChunkBit_Destructor(CChunkBit* self, s32 flags) {
  self->vtable = psx_owned_table("CChunkBit");
  CBit_DeleteFrom(self, &ChunkBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CChunkBit", 1, "CChunkBit::~CChunkBit", CChunkBit_Destructor);
PSX_OWN_VSLOT("CChunkBit", 2, "CBit::Move", CBit_Move);

// Face 1 takes the colour; the other three a random shade of it each.
void CChunkBit_SetRGB(CChunkBit* self, u8 r, u8 g, u8 b) {
  self->face_colour[0] = u32{r} | u32{g} << 8 | u32{b} << 16;
  for (int f = 1; f < 4; ++f) {
    // One k serves all three channels, so a shade keeps the hue: k = 2048 halves each of them. k
    // stays below 4096, so the shade is a little darker than the colour even at its brightest.
    const s32 k = Redbook_Rnd(4096);
    self->face_colour[f] = static_cast<u32>(r * k >> 12) | static_cast<u32>(g * k >> 12) << 8 |
                           static_cast<u32>(b * k >> 12) << 16;
  }
}

// Each word has a coordinate pair in its low half, u in the low byte and v above it, with the CLUT
// or the texture page in the high half. Nothing is masked, so coordinates must be 0 to 255 or they
// run into their neighbours.
void CChunkBit_SetUVs(CChunkBit* self, u32 clut, u32 page, s32 ua, s32 va, s32 ub, s32 vb, s32 uc, s32 vc) {
  self->uv0_clut = static_cast<u32>(ua) | static_cast<u32>(va) << 8 | clut << 16;
  self->uv1_page = static_cast<u32>(ub) | static_cast<u32>(vb) << 8 | page << 16;
  self->uv2 = static_cast<u16>(uc | vc << 8);
}

// Rotation and translation must both be loaded before the four corners go through. This overwrites
// the GTE state of whoever called, and the results are whole units, not 20.12 as from
// TransformVertex.
void CChunkBit_CalculateWorldCoords(CChunkBit* self) {
  load_rotation(self->angles);
  at::M3dAsm_SetTransVector(&self->position);
  for (int k = 0; k < 4; ++k) self->world[k] = transform_whole(self->local[k].x, self->local[k].y, self->local[k].z);
}

// More than a setter: it also picks the launch velocity, from the blast centre and normal that
// Shatter_Face left in the globals. The push is away from the centre, then along the normal, then
// upwards.
void CShatterBit_SetPos(CShatterBit* self, const CVector* p) {
  self->position = *p;
  const CVector d{p->x - Shatter_Centre.x, p->y - Shatter_Centre.y, p->z - Shatter_Centre.z};
  const s32 length = CVector_Length(&d);
  // A shard exactly on the centre has no direction, and the division below would be by zero.
  if (length == 0) {
    CBit_Die(self);  // at the blast centre: gone before it moves
  } else {
    const s32 speed = Redbook_Rnd(48);
    self->velocity = {d.x * speed / length, d.y * speed / length, d.z * speed / length};
  }
  const SVertex& n = shatter_normal();
  const s32 along = Redbook_Rnd(45);
  // The normal is 4.12 and velocities are 20.12, so this adds up to 44 whole units a move along
  // the normal.
  self->velocity.x += along * n.x;
  self->velocity.y += along * n.y;
  self->velocity.z += along * n.z;
  // y grows downwards, so subtracting throws the shard up, by as much as 174 units a move.
  self->velocity.y -= Redbook_Rnd(175) * 4096;
  // One shard in twenty flies off at double speed.
  if (Redbook_Rnd(20) == 0) self->velocity = {self->velocity.x * 2, self->velocity.y * 2, self->velocity.z * 2};
  // No shard starts out falling; a downward launch is flattened and gravity takes over from there.
  if (self->velocity.y >= 1) self->velocity.y = 0;
  if (self->trail) CRibbon_SetPos(psx_ptr<CRibbon>(self->trail), &self->position);
}

void CShatterBit_CShatterBit(CShatterBit* self, const CSVector* a, const CSVector* b, const CSVector* c,
                             const CVector* centre, s32) {
  CChunkBit_CChunkBit(self, a, b, c);
  // CChunkBit_CChunkBit has just stored its own table, so the shard's goes in afterwards.
  self->vtable = CShatterBit_vtable_addr;
  const bool about_x = Redbook_Rnd(2) == 0;
  // 80 to 239 angle units a move about x or y, which makes a full 4096-unit turn in about 18 to 52
  // moves.
  const s16 spin = static_cast<s16>(Redbook_Rnd(160) + 80);
  self->spin = about_x ? CSVector{spin, 0, 0} : CSVector{0, spin, 0};
  self->lifetime = static_cast<u16>(Redbook_Rnd(30) + 45);
  CShatterBit_SetPos(self, centre);
  // Fills the world corners now, from the position just set, so that they are valid before the
  // first move.
  CChunkBit_CalculateWorldCoords(self);
  // About half the shards go without a trail. One whose trail gets no memory flies on without it
  // too, which is why the handle is tested wherever it is used.
  if (Redbook_Rnd(2) != 0) return;
  auto* trail = static_cast<CSmokeTrail*>(at::CBit_New(sizeof(CSmokeTrail)));
  if (!trail) return;
  CSmokeTrail_CSmokeTrail(trail, &self->position, 4, 128, 128, 128);
  trail->persistent = 1;
  CRibbon_SetScale(trail, 1200);
  // Replaces the head-to-tail shading that CSmokeTrail_CSmokeTrail gave the four segments with one
  // dark grey, just as the line before replaces its scale.
  CRibbon_SetTint(trail, 32, 32, 32);
  self->trail = psx_addr(trail);
}

void CShatterBit_Destructor(CShatterBit* self, s32 flags) {
  self->vtable = CShatterBit_vtable_addr;
  // The shard owns its trail and deletes it through the trail's own table, which takes the
  // ribbon's segments and history with it.
  if (self->trail) vdelete<VTABLE_AT_EFFECT>(psx_ptr<CBit>(self->trail));
  self->trail = 0;
  CChunkBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_VSLOT(0x8009f280, 1, "CShatterBit::~CShatterBit", CShatterBit_Destructor);

// Shards fly through everything: gravity, spin, the trail behind, then death at the count's end.
void CShatterBit_Move(CShatterBit* self) {
  // The position moves by the old velocity before gravity is added, so the first move uses the
  // launch velocity unchanged.
  self->position += self->velocity;
  self->velocity.y += kShardGravity;
  // The 16-bit wrap does not disturb the tumbling, because 65536 is a whole number of 4096-unit
  // turns.
  self->angles.x = static_cast<s16>(self->angles.x + self->spin.x);
  self->angles.y = static_cast<s16>(self->angles.y + self->spin.y);
  self->angles.z = static_cast<s16>(self->angles.z + self->spin.z);
  // The trail and the world corners both follow the new position, so they come after the move.
  if (self->trail) CRibbon_SetPos(psx_ptr<CRibbon>(self->trail), &self->position);
  CChunkBit_CalculateWorldCoords(self);
  // Dies on the move that finds the count already at zero: a lifetime of 45 lasts 45 moves and
  // ends on the 46th.
  if (self->lifetime) --self->lifetime;
  else CBit_Die(self);
}
PSX_VSLOT(0x8009f280, 2, "CShatterBit::Move", CShatterBit_Move);

// ---- breaking faces ------------------------------------------------------------------------

void Split(const CVector* a, const CVector* b, const CVector* c, s32 ua, s32 va, s32 ub, s32 vb, s32 uc,
                s32 vc, u32 window, s32 depth) {
  // Tested at every level of the recursion, so memory that runs low midway drops the pieces still
  // to come and keeps those already made.
  if (MemLow) return;
  const Uv uva{ua, va}, uvb{ub, vb}, uvc{uc, vc};
  if (depth > 0) {
    const CVector ab{b->x - a->x, b->y - a->y, b->z - a->z}, bc{c->x - b->x, c->y - b->y, c->z - b->z},
        ac{c->x - a->x, c->y - a->y, c->z - a->z};
    const s32 l_ab = CVector_Length(&ab), l_bc = CVector_Length(&bc), l_ac = CVector_Length(&ac);
    // 0 to 8 eighths along the side. At 0 or 8 the cut falls on a corner and one of the two pieces
    // has no area.
    const s32 k = Redbook_Rnd(9);
    // The longest side is cut, which keeps the pieces from turning into needles. On a tie between
    // the first side and another, the other one is cut.
    if (l_ab > l_bc && l_ab > l_ac) {
      const CVector p = point_between(*a, *b, k);
      const Uv uvp = uv_between(uva, uvb, k);
      // Both pieces share the corner opposite the cut side and the new point p. They are wound in
      // opposite directions, and since CChunkBit_CChunkBit places the apex by the winding, their
      // apexes stand on opposite sides of the face.
      split(*c, *a, p, uvc, uva, uvp, window, depth - 1);
      split(*c, *b, p, uvc, uvb, uvp, window, depth - 1);
    } else if (l_bc >= l_ac) {
      const CVector p = point_between(*b, *c, k);
      const Uv uvp = uv_between(uvb, uvc, k);
      split(*a, *b, p, uva, uvb, uvp, window, depth - 1);
      split(*a, *c, p, uva, uvc, uvp, window, depth - 1);
    } else {
      const CVector p = point_between(*a, *c, k);
      const Uv uvp = uv_between(uva, uvc, k);
      split(*b, *a, p, uvb, uva, uvp, window, depth - 1);
      split(*b, *c, p, uvb, uvc, uvp, window, depth - 1);
    }
    return;
  }
  // Whole units from here on: the shard's local corners have 16 bits each, too few for 20.12
  // values.
  const CVector whole[3] = {{a->x >> 12, a->y >> 12, a->z >> 12},
                            {b->x >> 12, b->y >> 12, b->z >> 12},
                            {c->x >> 12, c->y >> 12, c->z >> 12}};
  // The middle becomes the shard's position and the origin it tumbles about.
  const CVector m{(whole[0].x + whole[1].x + whole[2].x) / 3, (whole[0].y + whole[1].y + whole[2].y) / 3,
                  (whole[0].z + whole[1].z + whole[2].z) / 3};
  const SVertex& n = shatter_normal();
  CSVector rel[3];
  for (int i = 0; i < 3; ++i) {
    // Each corner is moved 0 to 99 units along the normal by its own draw, so the shard is tilted
    // a little out of the face.
    const s32 push = Redbook_Rnd(100);
    rel[i] = to_csvector({whole[i].x - m.x + (push * n.x >> 12), whole[i].y - m.y + (push * n.y >> 12),
                          whole[i].z - m.z + (push * n.z >> 12)});
  }
  auto* shard = static_cast<CShatterBit*>(at::CBit_New(sizeof(CShatterBit)));
  // Without memory this one piece is missing; the rest of the split goes on.
  if (!shard) return;
  const CVector centre{m.x << 12, m.y << 12, m.z << 12};
  CShatterBit_CShatterBit(shard, &rel[0], &rel[1], &rel[2], &centre, 0);
  // Colour, CLUT and page come from globals, as do the normal and centre, so Shatter_Face must
  // have set them for this same face before it splits.
  CChunkBit_SetRGB(shard, Shatter_RGB[0], Shatter_RGB[1], Shatter_RGB[2]);
  // The coordinate pairs go in the order of the corners passed to the constructor; reordering one
  // alone would twist the texture.
  CChunkBit_SetUVs(shard, Shatter_Clut, Shatter_TPage, ua, va, ub, vb, uc, vc);
  shard->window = window;
}
PSX_C(0x80020f1c, "Split", Split);

// Uses the item's rotation and translation as currently loaded, and shifts the whole-unit result
// up to 20.12.
void TransformVertex(CVector& out, const SVertex* vertices, const u8* indices, s32 k) {
  const SVertex& v = vertices[indices[k]];
  const CVector w = transform_whole(v.x, v.y, v.z);
  out = {w.x << 12, w.y << 12, w.z << 12};
}

// The face's colour, or with vertex colours the mean of its corners' entries in the region's
// colour table (an index past the table counts as black).
void CalcRGB(s32 vertex_colours, u32 colour, s32 corners, u32 table) {
  // Without the flag or without a table, colour is a plain colour with red in the low byte.
  // Otherwise its bytes are table indices, one per corner from the low byte up.
  if (!vertex_colours || !table) {
    for (int i = 0; i < 3; ++i) Shatter_RGB[i] = static_cast<u8>(colour >> (8 * i));
    return;
  }
  // The word just before the table holds its size in bytes: 64 there means 16 entries, so indices
  // 0 to 15 are valid.
  const u32 entries = psx_ref<u32>(table - 4) / 4;
  s32 sum[3] = {0, 0, 0};
  for (s32 c = 0; c < corners; ++c) {
    const u32 index = (colour >> (8 * c)) & 0xff;
    const u32 entry = index < entries ? psx_ref<u32>(table + 4 * index) : 0;
    for (int i = 0; i < 3; ++i) sum[i] += static_cast<s32>((entry >> (8 * i)) & 0xff);
  }
  for (int i = 0; i < 3; ++i) Shatter_RGB[i] = static_cast<u8>(corners == 4 ? sum[i] >> 2 : sum[i] / 3);
}

void Shatter_Glass(s32 count, const CVector& a, const CVector& b, const CVector& c, const CVector& n, u8 r, u8 g,
                   u8 bl) {
  // The middle of side BC, which for a four-cornered pane is the diagonal between its two
  // triangles. The slivers fly away from this point.
  const CVector mid{(b.x + c.x) >> 1, (b.y + c.y) >> 1, (b.z + c.z) >> 1};
  SLineInfo line{};
  // The floor is looked for from 500 units out along the normal, on the side the glass falls to,
  // and 3000 units down from there.
  line.start = {mid.x + n.x * kGlassFloorAbove, mid.y + n.y * kGlassFloorAbove, mid.z + n.z * kGlassFloorAbove};
  line.end = {line.start.x, line.start.y + (kGlassFloorDepth << 12), line.start.z};
  at::M3dColij_InitLineInfo(&line);
  // When nothing is hit the floor is the largest s32. No corner can be past it, so the slivers
  // fall without bouncing until they fade.
  const s32 floor = at::M3dZone_LineToItemNotSCached(&line, 1) ? line.hit_point.y : 0x7fffffff;
  // The edges are brought to whole units so that their products with s and t, up to 4095, fit in
  // 32 bits.
  const CVector e1{(c.x - a.x) >> 12, (c.y - a.y) >> 12, (c.z - a.z) >> 12};
  const CVector e2{(b.x - a.x) >> 12, (b.y - a.y) >> 12, (b.z - a.z) >> 12};
  for (s32 i = 0; i < count; ++i) {
    const s32 s = Redbook_Rnd(4096), t = Redbook_Rnd(4096);
    // s and t are 4096ths along the two edges from A: s = 2048 on an edge 300 units long moves
    // 150. Drawn independently, they cover the parallelogram on A, B and C, so on a triangle the
    // points with s + t above 4096 lie beyond side BC.
    const CVector p{a.x + ((s * e1.x + t * e2.x) >> 12 << 12), a.y + ((s * e1.y + t * e2.y) >> 12 << 12),
                    a.z + ((s * e1.z + t * e2.z) >> 12 << 12)};
    const CVector away{p.x - mid.x, p.y - mid.y, p.z - mid.z};
    CVector u;
    Utils_CalcUnit(u, away);
    // Up to 39 units a move straight out of the pane, and up to 39 away from its middle.
    const s32 out = Redbook_Rnd(40), spread = Redbook_Rnd(40);
    const CVector velocity{n.x * out + u.x * spread, n.y * out + u.y * spread, n.z * out + u.z * spread};
    auto* sliver = static_cast<CGlassBit*>(at::CBit_New(sizeof(CGlassBit)));
    if (sliver) CGlassBit_CGlassBit(sliver, &p, &velocity, floor, r, g, bl, 100, 100, 100);
  }
  // Set even if no sliver found memory. Shatter_MaybeMakeGlassShatterSound plays the sound and
  // clears the flag.
  Shatter_GlassSoundPending = 1;
}

// Returns 0 when the face is left alone, 2 when it made glass, and 1 otherwise, including when it
// was broken without pieces. Shatter_Item relies on the difference, since only a 1 uses up its
// allowance.
s32 Shatter_Face(Item* item, u32* face_words_at, s32 depth, s32, s32 breakable_only, s32 remove,
                      s32 make_pieces) {
  auto* face = reinterpret_cast<SFace*>(face_words_at);
  if (breakable_only) {
    if (!(face->collision & kCollisionBreakable)) return 0;
    if (remove) {
      // Clearing the breakable bit means a later call with breakable_only returns 0 for this face,
      // so it cannot break twice.
      face->collision = static_cast<u16>((face->collision & ~kCollisionBreakable) | kCollisionOff);
      face->flags = static_cast<u16>(face->flags & ~kFaceKind);
      if (!make_pieces) {
        // Done here because this path returns before the removal at the end of the function.
        // Shatter_Item takes it for faces past its limit.
        if (!opaque_textured(face->flags)) face->flags = static_cast<u16>(face->flags & ~kFaceDrawn);
        return 1;
      }
    }
  }
  if (!make_pieces) return 1;
  const SpoolRegion* region = spool_region(item->region);
  SModel* model = spool_region_model(region, item->model);
  if (!model) return 1;
  const u8* record = nullptr;
  // Faces without a texture leave record null. They fail opaque_textured and become glass, so the
  // reads through record further down do not happen for them.
  if (face->flags & kFaceTexture) {
    const u32 word = face->texture;
    // A pointer that does not lead into RAM (a face not fixed up) reads the face's own words.
    const bool own = (face->flags & kFaceOwnTextureWords) && static_cast<s32>(word) >= 0;
    const bool in_ram = word >= PSX_KSEG0 && word + sizeof(Texture) <= PSX_KSEG0 + PSX_RAM_SIZE;
    record = own || !in_ram ? reinterpret_cast<const u8*>(face_words_at + 4) : psx_ptr<const u8>(word);
    // The record holds pairs of bytes: the first coordinates at 0, the CLUT at 2, the second
    // coordinates at 4, the page at 6, the third and fourth at 8 and 10, and the window word at
    // 12.
    Shatter_Clut = psx_ref<const u16>(psx_addr(record) + 2);
    Shatter_TPage = psx_ref<const u16>(psx_addr(record) + 6);
  }
  // The normal field is a byte offset into the normals once its low three bits are dropped, not an
  // index: 43 leads to offset 40.
  Shatter_Normal = psx_addr(model_normals(model)) + (face->normal & ~7u);
  load_rotation({item->angles[0], item->angles[1], item->angles[2]});
  const CVector position{item->pos[0], item->pos[1], item->pos[2]};
  at::M3dAsm_SetTransVector(&position);
  const s32 corners = (face->flags & kFaceTriangle) ? 3 : 4;
  CVector corner[4];
  // All corners are transformed before any piece is made, because each new shard loads its own
  // rotation and translation into the GTE.
  for (s32 k = 0; k < corners; ++k) TransformVertex(corner[k], model_vertices(model), face->vertex, k);
  CalcRGB(face->flags & kFaceVertexColours, face->colour, corners, region->vertex_colours);
  CVector sum{0, 0, 0};
  // Summed in whole units, since four 20.12 positions added together could overflow 32 bits.
  for (s32 k = 0; k < corners; ++k) sum += CVector{corner[k].x >> 12, corner[k].y >> 12, corner[k].z >> 12};
  Shatter_Centre = corners == 4 ? CVector{sum.x >> 2 << 12, sum.y >> 2 << 12, sum.z >> 2 << 12}
                                : CVector{sum.x / 3 << 12, sum.y / 3 << 12, sum.z / 3 << 12};
  if (opaque_textured(face->flags)) {
    const u32 window = (face->flags & kFaceWindow) ? psx_ref<const u32>(psx_addr(record) + 12) : 0;
    // With memory low no shards are made, but the face still reports 1.
    if (!MemLow) {
      const Uv uv[4] = {uv_of(psx_ref<const u16>(psx_addr(record))), uv_of(psx_ref<const u16>(psx_addr(record) + 4)),
                        uv_of(psx_ref<const u16>(psx_addr(record) + 8)),
                        uv_of(psx_ref<const u16>(psx_addr(record) + 10))};
      split(corner[0], corner[1], corner[2], uv[0], uv[1], uv[2], window, depth);
      // The corners are in strip order, so a quad is triangles 0-1-2 and 1-2-3, which share side
      // 1-2.
      if (corners == 4) split(corner[1], corner[2], corner[3], uv[1], uv[2], uv[3], window, depth);
    }
    return 1;
  }
  s32 result = 1;
  if (!MemLow) {
    const SVertex& n = shatter_normal();
    // A quad gets twice the slivers of a triangle.
    Shatter_Glass(corners == 4 ? 30 : 15, corner[0], corner[1], corner[2], CVector{n.x, n.y, n.z}, Shatter_RGB[0],
                  Shatter_RGB[1], Shatter_RGB[2]);
    result = 2;
  }
  // Comes after the opaque_textured test above, whose answer depends on this bit.
  if (remove) face->flags = static_cast<u16>(face->flags & ~kFaceDrawn);
  return result;
}
PSX_C(0x800218a4, "Shatter_Face", Shatter_Face);

s32 Shatter_Item(Item* item, s32 breakable_only, s32 remove) {
  SModel* model = item ? spool_region_model(spool_region(item->region), item->model) : nullptr;
  if (!model || model->face_count == 0) return 0;
  s32 count = 0, result = 0;
  u8* face = model_faces(model);
  for (u32 f = 0; f < model->face_count; ++f) {
    const u32 bytes = face_record_size(face);
    if (!bytes) break;  // a broken face list: stop rather than loop
    // One face in five is cut once more, so a quad then gives four shards and not two.
    const s32 depth = Redbook_Rnd(5) == 0 ? 1 : 0;
    // Once six faces have returned 1, the rest are broken without pieces, glass included. Glass
    // faces return 2 and are not counted, so they do not use up the limit.
    const s32 r = at::Shatter_Face(item, reinterpret_cast<u32*>(face), depth, 0, breakable_only, remove,
                                   count < kMostShardFaces);
    if (r) {
      if (r == 1) ++count;
      result = 1;
    }
    // Records differ in length, so the next face is found from this one's size.
    face += bytes;
  }
  // One broken face is enough to set the item's hidden flag; an item with none keeps its flags.
  if (remove && result == 1) item->flags = static_cast<u16>(item->flags | ITEM_HIDDEN_VIEW1);
  return result;
}
