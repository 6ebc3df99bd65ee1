// The fix-up of a prepared region for drawing and collision: level-of-detail defaults, vertex
// edits (the enlarged model, shared vertices), packed texture words, model flags from the faces,
// the part count and small-parts flag of the region, and the links and flags of its items.
// Level streaming calls it last, once the region's offsets are pointers and its textured faces
// point at their Texture entries. The fix-up is not repeatable: it runs once per load.
#include "game/engine/object/object.h"
#include "game/engine/texture/texture.h"
#include "game/world/render/render.h"
#include "runtime/log/log.h"

namespace {

// Vertices pushed by all models of a region together may reach this many with a model's own
// vertices and still count as small parts.
constexpr u32 small_parts_limit = 100;

// Faces of one model: what the fix-up gathered over them.
struct FaceSummary {
  u16 flags_or = 0;
  u16 collision_and = 0xFFFF;
};

u16 add_corner(u16 coords, u16 top_left) { return static_cast<u16>(coords + top_left); }

// A textured face of a file other than version 6: palette, page and coordinates from its
// Texture entry, packed into the three texture words.
void pack_texture_words(SFaceTextured* f, u16 size) {
  const u32 needed = (f->face.flags & FACE_WINDOW) ? sizeof(SFaceTextured) : offsetof(SFaceTextured, window);
  if (size < needed) {
    LOG_ONCE("render: a textured face of %u bytes has no room for its texture words", size);
    return;
  }
  const Texture* t = psx_ptr<Texture>(f->face.texture);
  if (!t) {
    LOG_ONCE("render: a textured face has no texture entry");
    return;
  }
  u16 c0 = static_cast<u16>(f->texture1), c1 = static_cast<u16>(f->texture1 >> 16);
  u16 c2 = static_cast<u16>(f->texture2), c3 = static_cast<u16>(f->texture2 >> 16);
  if (f->face.flags & FACE_WINDOW) {
    f->window = t->window;
  } else {
    const u16 top_left = static_cast<u16>(t->u0 + (t->v0 << 8));
    c0 = add_corner(c0, top_left);
    c1 = add_corner(c1, top_left);
    c2 = add_corner(c2, top_left);
    c3 = add_corner(c3, top_left);
  }
  f->face.texture = u32{t->clut} << 16 | c0;
  f->texture1 = u32{t->tpage} << 16 | c1;
  f->texture2 = u32{c3} << 16 | c2;
}

FaceSummary fix_faces(SModel* model, bool pack_textures) {
  FaceSummary sum;
  u8* at = model_faces(model);
  for (u32 n = 0; n < model->face_count; ++n) {
    SFace* face = reinterpret_cast<SFace*>(at);
    const u16 size = face->size;
    // A size that cannot hold a face or is not whole words would fix the same face again or
    // walk off the model: the model's faces end there.
    if (!face_record_size(face)) {
      LOG_ONCE("render: a face of %u bytes ends its model's faces (face %u of %u)", size, n, model->face_count);
      break;
    }
    face->normal = static_cast<u16>(face->normal * 8);
    if (!(face->flags & FACE_KIND_40)) face->flags ^= FACE_KIND_80;
    if (!(face->flags & FACE_KEEP_CODE)) face->colour &= 0x00FFFFFF;
    if ((face->flags & FACE_TEXTURED) == FACE_TEXTURED && pack_textures)
      pack_texture_words(reinterpret_cast<SFaceTextured*>(face), size);
    if (face->flags & FACE_TRIANGLE) face->vertex[3] = face->vertex[2];
    sum.flags_or |= face->flags;
    sum.collision_and &= face->collision;
    at += size;
  }
  return sum;
}

}  // namespace

void M3dInit_ParsePSX(s32 region) {
  SpoolRegion* r = spool_region(region);
  if (!r || !r->data) {
    log_line("render: no region %d to fix up", region);
    return;
  }
  PsxFileHeader* file = psx_ptr<PsxFileHeader>(r->data);
  const bool pack_textures = file->version != psx_version_dreamcast;
  u32* table = psx_ptr<u32>(r->models);
  const u32 model_count = table ? table[-1] : 0;

  u32 parts = 0, pushed = 0;
  bool small_parts = true;
  for (u32 i = 0; i < model_count; ++i) {
    SModel* model = psx_ptr<SModel>(table[i]);
    if (!model) continue;
    if (model->lod_next == -1) ++parts;
    if (model->lod_distance == -1) model->lod_distance = M3d_DefaultLODDistance;

    SVertex* vertices = model_vertices(model);
    const bool enlarge = static_cast<s32>(i) == M3d_BigModelIndex;
    for (u32 v = 0; v < model->vertex_count; ++v) {
      SVertex& p = vertices[v];
      if (enlarge && !(p.flags & (VERTEX_SHARED | VERTEX_FLAG_10))) {
        p.x = static_cast<s16>(p.x * 3);
        p.y = static_cast<s16>(p.y * 2);
        p.z = static_cast<s16>(p.z * 3);
      }
      if (p.flags & VERTEX_SHARED) {
        p.x = static_cast<s16>(p.y * 8);
        p.y = 0;
      }
      if (p.flags & VERTEX_FLAG_10) model->flags |= MODEL_VERTEX_10;
      if (p.flags & VERTEX_PUSH) ++pushed;
    }
    if (pushed + model->vertex_count > small_parts_limit) small_parts = false;

    if (model->normal_count == model->vertex_count + model->face_count) {
      SVertex* normals = model_normals(model);
      for (u32 v = 0; v < model->vertex_count; ++v) {
        const u16 shared = vertices[v].flags & (VERTEX_PUSH | VERTEX_SHARED);
        normals[v].flags = static_cast<u16>((normals[v].flags & ~(VERTEX_PUSH | VERTEX_SHARED)) | shared);
        if (shared & VERTEX_SHARED) {
          normals[v].x = vertices[v].x;
          normals[v].y = 0;
        }
      }
    }

    const FaceSummary faces = fix_faces(model, pack_textures);
    if (model->face_count == 0 || (faces.collision_and & FACE_COLLISION_OFF)) model->flags |= MODEL_NO_COLLISION;
    if (!(faces.flags_or & (FACE_KIND_40 | FACE_KIND_80))) model->flags |= MODEL_NOTHING_DRAWN;
    if (faces.flags_or & FACE_FLAG_1000) model->flags |= MODEL_FACE_1000;
    if (faces.flags_or & FACE_LIT) model->flags |= MODEL_LIT;
  }
  r->part_count = static_cast<u16>(parts);
  r->small_parts = small_parts ? 1 : 0;

  Item* items = region_items(file);
  for (u32 n = 0; n < file->item_count; ++n) {
    Item& item = items[n];
    item.next = n + 1 < file->item_count ? psx_addr(&items[n + 1]) : 0;
    item.region = static_cast<u8>(region);
    const SModel* model = item.model < model_count ? psx_ptr<SModel>(table[item.model]) : nullptr;
    if (!model) {
      LOG_ONCE("render: an item of region %d names model %u of %u", region, item.model, model_count);
      continue;
    }
    if (model->flags & MODEL_NO_COLLISION) item.flags |= ITEM_NOT_COLLIDABLE;
    if (model->flags & MODEL_NOTHING_DRAWN) item.flags |= ITEM_NOT_DRAWN;
  }
}
PSX_C(0x800821f8, "M3dInit_ParsePSX", M3dInit_ParsePSX);
