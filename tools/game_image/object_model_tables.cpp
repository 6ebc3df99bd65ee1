// The object model's data: the base classes' virtual tables, the default lighting record, and
// the object module's static initialiser in the constructor table.
#include "game/engine/object/object.h"
#include "runtime/bios/static_constructors.h"
#include "tools/game_image/game_image.h"

namespace {

void set_rows(PsxVtableEntry* table, u32 rows, const u32* functions) {
  table[0] = {0, 0, 0};
  for (u32 i = 0; i < rows; ++i) table[i + 1] = {0, 0, functions[i]};
}

// Rows 2-7 of CBody and everything derived from it.
constexpr u32 kBodyRows[6] = {at::CBody_Die.address,       at::CBody_AI.address,  at::CBody_EveryFrame.address,
                              at::CBody_LightingChanged.address, at::CBody_Hit.address, at::CBody_DeleteStuff.address};

void seed_object_model() {
  const u32 cclass[1] = {at::CClass_Destructor.address};
  set_rows(CClass_vtable, 1, cclass);
  const u32 citem[1] = {at::CItem_Destructor.address};
  set_rows(CItem_vtable, 1, citem);
  u32 body[7] = {at::CBody_Destructor.address}, super[7] = {at::CSuper_Destructor.address};
  for (u32 i = 0; i < 6; ++i) body[i + 1] = super[i + 1] = kBodyRows[i];
  set_rows(CBody_vtable, 7, body);
  set_rows(CSuper_vtable, 7, super);

  // Light from above, white, with a dim back colour.
  DefaultLighting = {};
  DefaultLighting.light[1] = -4096;
  DefaultLighting.colour[0] = DefaultLighting.colour[3] = DefaultLighting.colour[6] = 4096;
  DefaultLighting.back[0] = DefaultLighting.back[1] = DefaultLighting.back[2] = 1024;

  // Ob_StaticInit in the first free row of the constructor table.
  for (u32 entry = StaticConstructorTable_addr; entry < StaticConstructorTableEnd_addr; entry += 4) {
    u32& row = psx_ref<u32>(entry);
    if (row == at::Ob_StaticInit.address) break;
    if (row == 0) {
      row = at::Ob_StaticInit.address;
      break;
    }
  }
}

}  // namespace

GAME_IMAGE_SEED("object_model", seed_object_model);
