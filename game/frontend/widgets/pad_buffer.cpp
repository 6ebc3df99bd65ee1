// The pad buffer: the menu directions of one pad or both as a queue of discrete presses, one
// per hold.
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/frontend/widgets/widgets.h"
#include "runtime/bind/psx_vslot.h"

namespace {

// The menu directions in press-code order: later ones win.
constexpr int kDirections[4] = {PAD_MENU_LEFT, PAD_MENU_RIGHT, PAD_MENU_UP, PAD_MENU_DOWN};

// Players 0 and 1 mean that one pad. The unsigned compare sends every other value, -1 included, to
// both pads.
bool both_pads(const PadBuffer* self) { return u32(self->player) > 1; }

template <class Visit>
void for_each_pad(const PadBuffer* self, Visit visit) {
  if (both_pads(self)) {
    visit(Controls[0]);
    visit(Controls[1]);
  } else {
    visit(Controls[self->player]);
  }
}

}  // namespace

PadBuffer* PadBuffer_PadBuffer(PadBuffer* self, s32 player) {
  self->vtable = PadBuffer_vtable_addr;
  self->count = 0;
  self->latch = 0;
  self->read = self->write = 0;
  self->player = GPadBufferOnePlayer ? 0 : player;
  for_each_pad(self, [](SControl& pad) {
    // Clears the flags in the shared Controls, not in a copy, so a direction held over from before
    // is not queued until the pads are read again.
    for (int b : kDirections) pad.button[b].held = 0;
  });
  return self;
}

void PadBuffer_Destructor(PadBuffer* self, s32 flags) {
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a2170, 1, "PadBuffer::~PadBuffer", PadBuffer_Destructor);

void PadBuffer_update(PadBuffer* self) {
  // After a queued press nothing more is read until all four directions are up. The call that sees
  // the release also returns, so a new press is taken from the following call on.
  if (self->latch) {
    bool held = false;
    for_each_pad(self, [&](SControl& pad) {
      for (int b : kDirections) held = held || pad.button[b].held;
    });
    if (!held) self->latch = 0;
    return;
  }
  u32 code = 0;
  for (u32 i = 0; i < 4; ++i) {
    bool held = false;
    for_each_pad(self, [&](SControl& pad) { held = held || pad.button[kDirections[i]].held; });
    // Codes are 1 to 4 in table order, so left and down together give 4.
    if (held) code = i + 1;
  }
  self->seen = code;
  // With a full queue the press is not stored and the latch stays open, so a direction still held
  // gets in once a slot is free.
  if (code && self->count < s32(PADBUFFER_SLOTS)) {
    self->ring[u32(self->write) % PADBUFFER_SLOTS] = code;
    self->write = s32((u32(self->write) + 1) % PADBUFFER_SLOTS);
    self->latch = 1;
    ++self->count;
  }
}

u32 PadBuffer_getPress(PadBuffer* self) {
  // 0 means an empty queue; it cannot be mistaken for a press, since codes start at 1.
  if (self->count <= 0) return 0;
  const u32 code = self->ring[u32(self->read) % PADBUFFER_SLOTS];
  self->read = s32((u32(self->read) + 1) % PADBUFFER_SLOTS);
  --self->count;
  return code;
}

void PadBuffer_reset(PadBuffer* self) {
  self->count = 0;
  // Opening the latch lets a direction that is still held count as a new press on the next update.
  self->latch = 0;
  self->read = self->write = 0;
}

// Read by the constructor alone, so buffers that already exist keep their player.
void Shell_SetPlayers(s32 players) { GPadBufferOnePlayer = players == 1; }
