// The two animations that change a loaded region's data in place before it is drawn: wibbling
// textures (each corner of the listed faces wobbles along a row of the wibble table and the
// whole face drifts at a constant rate, by the game clock) and pulsing colours (entries of the
// region's colour table cycled through keyed colours by elapsed game time). Dreamcast-converted
// regions keep their faces' coordinates as loaded in a host copy and wibble from it.
#include <memory>
#include <new>

#include "game/world/render/render_internal.h"
#include "runtime/core/mips_arith.h"

namespace {

using namespace m3d_gte;

// ---- the lists as the region file holds them ---------------------------------------------------

// A wibble list entry: the item (an offset from the file header), drift rates, wibble rate and
// the number of faces whose corners follow, four per face.
struct SWibbleEntry {
  u32 item_offset;  // 0 ends the list
  s16 u_rate, v_rate;
  s32 wibble_rate;
  u32 face_count;
};
ZEPT_SIZE(SWibbleEntry, 16);

// A corner's base coordinates and its two wibble bytes.
struct STexWibVertInfo {
  u8 u, v;
  u8 u_wibble, v_wibble;
};
ZEPT_SIZE(STexWibVertInfo, 4);
inline constexpr u32 corner_bytes = 4 * sizeof(STexWibVertInfo);

// A pulse record: the colour-table index, its keys and where it is in them.
struct SPulseRecord {
  u8 colour_index;
  u8 key_count;
  u8 key;
  u8 time;
};
ZEPT_SIZE(SPulseRecord, 4);
struct SPulseKey {
  u8 r, g, b;
  u8 duration;  // game-clock ticks
};
ZEPT_SIZE(SPulseKey, 4);

// A chunk's data is preceded by its byte length.
u32 chunk_bytes(u32 data) { return psx_ref<u32>(data - 4); }

inline constexpr u16 textured_face_bytes = 28;   // +16, +20, +24: the texture words
inline constexpr u16 dreamcast_face_bytes = 36;  // +20: four u16 u, +28: four u16 v
inline constexpr u32 dreamcast_coord_bytes = 16;
// Adds that bring a face's corners into one 256-texel tile: some steps never do.
inline constexpr u32 tile_move_limit = 32;

bool valid_slot(s32 region) { return region >= 0 && region < s32(region_count); }

// The faces of an entry: the first n of the model, each at the previous one + its size.
struct FaceWalk {
  u8* face;
  u32 left;
  u8* next() {
    if (!left) return nullptr;
    const u32 size = face_record_size(face);
    if (!size) {
      LOG_ONCE("render: a wibbling face of %u bytes ends its entry's faces", reinterpret_cast<const SFace*>(face)->size);
      left = 0;
      return nullptr;
    }
    u8* f = face;
    face += size;
    --left;
    return f;
  }
};

// The entries of a region's list that name an item of the region and its model, in order.
struct WibbleEntryRef {
  const SWibbleEntry* entry;
  const STexWibVertInfo* corners;  // four per face
  Item* item;
  SModel* model;
  u32 faces;  // the entry's count, at most the model's faces
};

template <typename Fn>
void for_each_entry(const SpoolRegion* r, Fn&& fn) {
  const PsxFileHeader* file = psx_ptr<PsxFileHeader>(r->data);
  const u32 list = r->wibble_list, bytes = chunk_bytes(list);
  const u32 items_end = sizeof(PsxFileHeader) + sizeof(Item) * file->item_count;
  for (u32 at = 0; at + sizeof(SWibbleEntry) <= bytes;) {
    const SWibbleEntry* e = psx_ptr<SWibbleEntry>(list + at);
    if (e->item_offset == 0) return;
    const u64 stride = sizeof(SWibbleEntry) + u64{corner_bytes} * e->face_count;
    if (at + stride > bytes) {
      LOG_ONCE("render: a wibble entry of %u faces runs past its list", e->face_count);
      return;
    }
    const u32 off = e->item_offset;
    if (off >= sizeof(PsxFileHeader) && off + sizeof(Item) <= items_end && (off - sizeof(PsxFileHeader)) % sizeof(Item) == 0) {
      Item* item = psx_ptr<Item>(r->data + off);
      if (SModel* model = m3d::region_model(r, item->model)) {
        const u32 n = e->face_count < model->face_count ? e->face_count : model->face_count;
        fn(WibbleEntryRef{e, reinterpret_cast<const STexWibVertInfo*>(e + 1), item, model, n});
      }
    } else {
      LOG_ONCE("render: a wibble entry names item offset %u, not an item of its region", off);
    }
    at += static_cast<u32>(stride);
  }
}

// The clock-driven parameters of an entry (and the phase uWibble and vWibble read).
struct Drift {
  s32 du, dv;
};
Drift start_entry(const SWibbleEntry* e, s32 clock) {
  M3d_WibblePhase = mips_mul(clock, e->wibble_rate) >> 10;
  return {mips_mul(e->u_rate, clock) >> 4, mips_mul(e->v_rate, clock) >> 4};
}

// Adds `step` to all four until bit 16 is the same in each (at most tile_move_limit times).
void into_one_tile(s32 (&c)[4], s32 step) {
  for (u32 n = 0; n < tile_move_limit; ++n) {
    const u32 b = static_cast<u32>(c[0]) & 0x10000u;
    if ((static_cast<u32>(c[1]) & 0x10000u) == b && (static_cast<u32>(c[2]) & 0x10000u) == b &&
        (static_cast<u32>(c[3]) & 0x10000u) == b)
      return;
    for (s32& x : c) x = mips_add(x, step);
  }
}

void wibble_face(u8* face, const STexWibVertInfo* corner, const Drift& d) {
  s32 u[4], v[4];
  for (u32 j = 0; j < 4; ++j) {
    u[j] = corner[j].u * 256 + d.du + at::uWibble(&corner[j]);
    v[j] = corner[j].v * 256 + d.dv + at::vWibble(&corner[j]);
  }
  // The window word of a face of flag 0x20; other faces' +28 is the next face's first word.
  const u32 window = psx_ref<u32>(psx_addr(face) + 28);
  into_one_tile(u, static_cast<s32>(256 - 8 * (window & 0x1f)) * 256);
  into_one_tile(v, static_cast<s32>(256 - 8 * ((window >> 5) & 0x1f)) * 256);
  u16 w[4];
  for (u32 j = 0; j < 4; ++j) w[j] = static_cast<u16>(((v[j] >> 8) & 0xff) << 8 | ((u[j] >> 8) & 0xff));
  const u32 at = psx_addr(face);
  psx_ref<u16>(at + 16) = w[0];
  psx_ref<u16>(at + 20) = w[1];
  psx_ref<u16>(at + 24) = w[2];
  psx_ref<u16>(at + 26) = w[3];
}

// ---- Dreamcast-converted regions: the coordinates as loaded -----------------------------------

struct WibbleCopy {
  u32 list = 0, header = 0, faces = 0;
  std::unique_ptr<u8[]> data;  // 16 bytes a face
};
WibbleCopy M3d_WibbleCopies[64];

u32 total_faces(const SpoolRegion* r) {
  u32 n = 0;
  for_each_entry(r, [&](const WibbleEntryRef& e) { n += e.faces; });
  return n;
}

// The copy of a slot, made or refreshed for the region's list; null when it cannot be made.
const u8* loaded_coordinates(s32 slot, const SpoolRegion* r) {
  WibbleCopy& c = M3d_WibbleCopies[slot & 63];
  const u32 faces = total_faces(r);
  if (c.data && c.list == r->wibble_list && c.header == r->data && c.faces == faces) return c.data.get();
  c.data.reset(new (std::nothrow) u8[dreamcast_coord_bytes * faces + 16]());
  if (!c.data) {
    LOG_ONCE("render: no room for the loaded coordinates of region %d's %u wibbling faces: it does not wibble",
             slot, faces);
    return nullptr;
  }
  c.list = r->wibble_list;
  c.header = r->data;
  c.faces = faces;
  u32 index = 0;
  for_each_entry(r, [&](const WibbleEntryRef& e) {
    // Faces past a damaged one keep their (empty) places.
    u8* out = c.data.get() + dreamcast_coord_bytes * index;
    index += e.faces;
    FaceWalk walk{model_faces(e.model), e.faces};
    for (u32 i = 0; i < e.faces; ++i, out += dreamcast_coord_bytes) {
      const u8* face = walk.next();
      if (!face) return;
      if (reinterpret_cast<const SFace*>(face)->size >= dreamcast_face_bytes)
        for (u32 b = 0; b < dreamcast_coord_bytes; ++b) out[b] = face[20 + b];
    }
  });
  return c.data.get();
}

// Each face of each entry whose item is not culled in this view, with its corners, the entry's
// drift and its place among all the list's faces; faces shorter than `bytes` are passed over.
template <typename Fn>
void for_each_wibbling_face(const SpoolRegion* r, s32 clock, u16 bytes, Fn&& fn) {
  u32 index = 0;
  for_each_entry(r, [&](const WibbleEntryRef& e) {
    const u32 first = index;
    index += e.faces;
    if (e.item->flags & ITEM_CULLED) return;
    const Drift d = start_entry(e.entry, clock);
    FaceWalk walk{model_faces(e.model), e.faces};
    for (u32 i = 0; i < e.faces; ++i) {
      u8* face = walk.next();
      if (!face) return;
      const u16 size = reinterpret_cast<const SFace*>(face)->size;
      if (size < bytes) {
        LOG_ONCE("render: a wibbling face of %u bytes has no room for its coordinates", size);
        continue;
      }
      fn(face, e.corners + 4 * i, d, first + i);
    }
  });
}

void wibble_dreamcast(s32 slot, const SpoolRegion* r, s32 clock) {
  const u8* loaded = loaded_coordinates(slot, r);
  if (!loaded) return;
  for_each_wibbling_face(r, clock, dreamcast_face_bytes,
                         [&](u8* face, const STexWibVertInfo* corner, const Drift& d, u32 index) {
                           const u16* from = reinterpret_cast<const u16*>(loaded + dreamcast_coord_bytes * index);
                           u16* to = reinterpret_cast<u16*>(face + 20);
                           for (u32 j = 0; j < 4; ++j) {
                             to[j] = static_cast<u16>(from[j] + ((at::uWibble(&corner[j]) + d.du) >> 5));
                             to[4 + j] = static_cast<u16>(from[4 + j] + ((at::vWibble(&corner[j]) + d.dv) >> 5));
                           }
                         });
}

s32 wibble_offset(u8 b) {
  if (b < 16) return 0;
  return M3d_WibbleTable[b >> 4][static_cast<u32>(M3d_WibblePhase + 4 * b) & (wibble_columns - 1)];
}

}  // namespace

s32 uWibble(const void* corner) { return wibble_offset(static_cast<const STexWibVertInfo*>(corner)->u_wibble); }
PSX_C(0x800851ec, "uWibble", uWibble);

s32 vWibble(const void* corner) { return wibble_offset(static_cast<const STexWibVertInfo*>(corner)->v_wibble); }
PSX_C(0x8008523c, "vWibble", vWibble);

void M3d_PreprocessWibblyTextures(s32 region) {
  if (!valid_slot(region)) return;
  const SpoolRegion* r = &SpoolRegions[region];
  if (!r->wibble_list || !r->data) return;
  const s32 clock = M3d_LastGameClock;
  if (psx_ptr<PsxFileHeader>(r->data)->version == psx_version_dreamcast) {
    wibble_dreamcast(region, r, clock);
    return;
  }
  for_each_wibbling_face(r, clock, textured_face_bytes,
                         [](u8* face, const STexWibVertInfo* corner, const Drift& d, u32) { wibble_face(face, corner, d); });
}
PSX_C(0x8008528c, "M3d_PreprocessWibblyTextures", M3d_PreprocessWibblyTextures);

namespace {

// key + (next - key) x fraction, on 16x values through the GTE's depth cueing.
u32 blend(const SPulseKey& key, const SPulseKey& next, s32 fraction) {
  u32 far[3];
  for (u32 i = 0; i < 3; ++i) far[i] = gte_cfc2(FC + i);
  load_vector(FC, next.r << 4, next.g << 4, next.b << 4);
  gte_mtc2(6, static_cast<u32>(key.r) | static_cast<u32>(key.g) << 8 | static_cast<u32>(key.b) << 16);
  gte_mtc2(IR0, static_cast<u32>(fraction));
  gte_command(cmd(gte_op::dpcs, true));
  const u32 colour = gte_mfc2(22);
  load_vector(FC, static_cast<s32>(far[0]), static_cast<s32>(far[1]), static_cast<s32>(far[2]));
  return colour;
}

u32 duration_of(const SPulseKey& k) { return k.duration ? k.duration : 1; }

void pulse(SPulseRecord* rec, SPulseKey* keys, u32 dt, u32 colours, u32 colour_bytes) {
  const u32 k = rec->key_count;
  // The place in the whole cycle: whole cycles bring it back to the same key and time.
  u64 cycle = 0, t = u64{rec->time} + dt;
  const u32 current = rec->key < k ? rec->key : 0;
  for (u32 i = 0; i < k; ++i) {
    if (i < current) t += duration_of(keys[i]);
    cycle += duration_of(keys[i]);
  }
  t %= cycle;
  u32 key = 0;
  while (t >= duration_of(keys[key])) {
    t -= duration_of(keys[key]);
    ++key;
  }
  rec->key = static_cast<u8>(key);
  rec->time = static_cast<u8>(t);
  const SPulseKey& from = keys[key];
  const SPulseKey& to = keys[key + 1 < k ? key + 1 : 0];
  const s32 fraction = static_cast<s32>(t * 4096 / duration_of(from));
  const u32 at = 4u * rec->colour_index;
  if (!colours || at + 4 > colour_bytes) {
    LOG_ONCE("render: a pulsing colour names entry %u of a colour table of %u bytes", rec->colour_index, colour_bytes);
    return;
  }
  psx_ref<u32>(colours + at) = blend(from, to, fraction);
}

}  // namespace

void M3d_PreprocessPulsingColours(s32 region) {
  if (!valid_slot(region)) return;
  const SpoolRegion* r = &SpoolRegions[region];
  const u32 list = r->pulse_list;
  if (!list) return;
  const s32 elapsed = M3d_LastGameClock - M3d_PreviousGameClock;
  const u32 dt = elapsed < 0 ? 1 : static_cast<u32>(elapsed);
  M3d_RegionColours = r->vertex_colours;
  const u32 colours = r->vertex_colours, colour_bytes = colours ? chunk_bytes(colours) : 0;
  const u32 bytes = chunk_bytes(list);
  for (u32 at = 0; at + sizeof(SPulseRecord) <= bytes;) {
    SPulseRecord* rec = psx_ptr<SPulseRecord>(list + at);
    const u32 size = sizeof(SPulseRecord) + sizeof(SPulseKey) * rec->key_count;
    if (at + size > bytes) {
      LOG_ONCE("render: a pulsing colour of %u keys runs past its list", rec->key_count);
      return;
    }
    if (rec->key_count) pulse(rec, reinterpret_cast<SPulseKey*>(rec + 1), dt, colours, colour_bytes);
    at += size;
  }
}
PSX_C(0x800856d4, "M3d_PreprocessPulsingColours", M3d_PreprocessPulsingColours);
