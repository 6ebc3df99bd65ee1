// What the collision's files share: an item's model, the face filter, the walk over a
// model's faces, the pre-pass box test and the firing of a crossed trigger face.
#pragma once

#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/world/collide/collide.h"
#include "game/world/render/render.h"
#include "runtime/core/mips_arith.h"

namespace collide {

// The model an item names in its region, or null when the region or the model is not there.
SModel* item_model(const Item* item);

// Whether an item carries a rotation (any angle) or, for objects, a scale.
inline bool item_rotated(const Item* item) { return item->angles[0] || item->angles[1] || item->angles[2]; }

// The face filter of the current query: a face counts when its collision word has no excluded
// bit, every bit the query requires, and is not marked "does not collide" (bit 16 alone).
inline bool face_counts(u32 word) {
  if (word & M3dColij_FaceExclude) return false;
  if ((word | M3dColij_FaceRequireNot) != 0xFFFFFFFFu) return false;
  return ((word >> 16) & 3) != 1;
}
inline u32 face_word(const u8* face) { return *reinterpret_cast<const u32*>(face + 12); }
inline bool face_is_trigger(u32 word) { return (word & COLLIDE_TRIGGER) != 0; }
inline const SVertex* face_normal(SModel* model, u32 word) {
  return reinterpret_cast<const SVertex*>(reinterpret_cast<const u8*>(model_normals(model)) + (word & 0xFFFF));
}

// Calls visit(face, index) for every face of a model in order; a face of an unsound size ends the
// walk (face_record_size, as everywhere faces are walked).
template <class Visit>
inline void for_each_face(SModel* model, Visit&& visit) {
  u8* face = model_faces(model);
  for (u32 i = 0; i < model->face_count; ++i) {
    const u32 size = face_record_size(face);
    if (!size) return;
    visit(face, i);
    face += size;
  }
}

// The line's box in whole units, each axis sorted, with a bit per axis where the end lies
// below the start.
struct LineBox {
  s32 lo[3], hi[3];
  u32 swapped;
};
// The pre-pass over the items of a list or a zone cell: its start gives the line's box and loads
// the box's extents as the rotation matrix; then each item the line cannot touch is stamped (one
// stamped already is passed over, one hidden in both views or not collidable is stamped too).
LineBox line_cull_begin(const SLineInfo* li);
void line_cull_item(Item* item, const LineBox& box, const SLineInfo* li, u16 stamp);

// A trigger face of model `model` of the item was crossed: its command point fires when the
// item lies in an environment slot.
void fire_command_point(const Item* item, s32 model);

}  // namespace collide
