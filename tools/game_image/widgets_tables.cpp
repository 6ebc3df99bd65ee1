// The widget kit's data: the tables of the pictures, sprites, menus and pad buffers, whose rows
// the program binds, and the front-end file's copy of CClass's table.
#include "game/engine/object/object.h"
#include "game/frontend/widgets/widgets.h"
#include "tools/game_image/game_image.h"

namespace {

void set_row(PsxVtableEntry* table, u32 row, u32 function) {
  table[0] = {0, 0, 0};
  table[row] = {0, 0, function};
}

void seed_widgets() {
  set_row(FrontEndCClass_vtable, 1, at::CClass_Destructor.address);
  set_row(SlicedImage_vtable, 1, synthetic_code_address("SlicedImage::~SlicedImage"));
  set_row(Sprite_vtable, 1, synthetic_code_address("Sprite::~Sprite"));
  set_row(EraseSprite_vtable, 1, synthetic_code_address("EraseSprite::~EraseSprite"));
  set_row(CMenu_vtable, 1, synthetic_code_address("CMenu::~CMenu"));
  set_row(VerticalMenu_vtable, 1, at::VerticalMenu_Destructor.address);
  set_row(VerticalMenu_vtable, 2, synthetic_code_address("VerticalMenu::draw"));
  set_row(VerticalDialog_vtable, 1, synthetic_code_address("VerticalDialog::~VerticalDialog"));
  set_row(VerticalDialog_vtable, 2, synthetic_code_address("VerticalDialog::draw"));
  set_row(PadBuffer_vtable, 1, synthetic_code_address("PadBuffer::~PadBuffer"));
}

}  // namespace

GAME_IMAGE_SEED("widgets", seed_widgets);
