// The panel's messages: the out-of-bounds text that falls apart, and the steal announcement of
// the graffiti game, each placed by the panel's layout slot.
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/play/panel/panel_internal.h"

using namespace panel;

namespace {

// Indexed by out_of_bounds - 1, because 0 in that field means no message.
constexpr const char* kOutOfBoundsTexts[] = {"Out of bounds!", "Nice one!", "You suck!", "Don't do drugs!"};
constexpr s32 kOutOfBoundsKinds = 4;

struct Offset {
  s32 dx, dy;
};
// Indexed by layout slot, so each pair of entries belongs to one screen layout: layout 1 with
// panel index 0 gives slot 2, which moves a message 128 to the right. Slots 8 and 9 lie past the
// table and get no offset.
constexpr Offset kMessageOffsets[] = {{0, 0}, {0, 0}, {128, 0}, {-128, 0}, {0, 60}, {0, -60}, {128, 60}, {-128, -60}};
constexpr s32 kMessageOffsetSlots = 8;

}  // namespace

void CPanelData_OutOfBounds(CPanelData* self) {
  self->out_of_bounds = 1 + Redbook_Rnd(kOutOfBoundsKinds);
  FallingTextEffect_init(&self->out_of_bounds_effect);
}

void Panel_GetViewportMessOffset(s32 slot, s32* dx, s32* dy) {
  const Offset o = slot >= 0 && slot < kMessageOffsetSlots ? kMessageOffsets[slot] : Offset{0, 0};
  *dx = o.dx;
  *dy = o.dy;
}

void Panel_ShowViewportMessage(CPanelData* panel) {
  s32 dx = 0, dy = 0;
  Panel_GetViewportMessOffset(layout_slot(*panel), &dx, &dy);
  const char* text = panel->owner == Skater1 ? "blue steals!" : "red steals!";
  Mess_Message(text, &MessageProgPop[0], false, static_cast<s16>(dx), static_cast<s16>(dy));
}

void DisplayOutOfBounds(CRindo* skater, s32 x, s32 y) {
  CPanelData& p = panel_of(skater);
  if (p.out_of_bounds == 0) return;
  // A value outside the table is dropped before it can serve as an index.
  if (p.out_of_bounds < 1 || p.out_of_bounds > kOutOfBoundsKinds) {
    p.out_of_bounds = 0;
    return;
  }
  FallingTextEffect& effect = p.out_of_bounds_effect;
  FallingTextEffect_Update(&effect);
  FallingTextEffect_SetScale(&effect, kScaleOne);
  FallingTextEffect_Enable(&effect, true);
  s32 dx = 0, dy = 0;
  Panel_GetViewportMessOffset(layout_slot(p), &dx, &dy);
  draw_text(x + dx, y + dy, kOutOfBoundsTexts[p.out_of_bounds - 1], TEXT_CENTRE);
  // The message has no frame count: it ends once a draw leaves no characters falling, and the
  // cleared field makes later calls return early.
  if (FallingTextEffect_CharsFalling(&effect) == 0) p.out_of_bounds = 0;
  // Switched off again so that the effect covers this one text and not the next ones drawn.
  FallingTextEffect_Enable(&effect, false);
}
