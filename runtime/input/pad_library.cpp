// The PS1 pad library's entry points: the game registers two receive buffers and reads them
// as the console's pad driver would fill them; every vertical blank writes a digital pad with
// nothing pressed (the buttons themselves reach the game through input_action_held).
#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/input/input.h"
#include "runtime/memory/psx_memory.h"

static constexpr u32 PAD_BUFFER_SIZE = 34;
static u8* pad_buffers[2];
static bool polling_started = false;

static void write_present_pad(u8* buffer) {
  static const u8 record[8] = {0x00, 0x41, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x80};
  std::memcpy(buffer, record, sizeof record);
}

void pad_tick() {
  if (!polling_started) return;
  if (pad_buffers[0]) write_present_pad(pad_buffers[0]);
  if (pad_buffers[1]) {
    if (input_player_present(1)) {
      write_present_pad(pad_buffers[1]);
    } else {
      pad_buffers[1][0] = 0xFF;  // no pad
      pad_buffers[1][1] = 0x00;
    }
  }
}
ZEPT_FILL_HOOK(tick_pads, pad_tick);

void PadInitMtap(u8* buffer1, u8* buffer2) {
  pad_buffers[0] = buffer1;
  pad_buffers[1] = buffer2;
  for (u8* b : pad_buffers)
    if (b) std::memset(b, 0xFF, PAD_BUFFER_SIZE);
  input_init_once();
}
PSX_HLE(0x80096304, "PadInitMtap", PadInitMtap);

int PadStartCom() {
  polling_started = true;
  pad_tick();
  return 1;
}
PSX_HLE(0x800923F0, "PadStartCom", PadStartCom);
PSX_HLE(0x80096050, nullptr, PadStartCom);  // the same entry under a second address

static int pad_ok() { return 1; }
PSX_HLE(0x80096070, nullptr, pad_ok);  // called when a pad's type changes

static int pad_command_done() { return 1; }
PSX_HLE(0x800924BC, "PadStopCom", pad_command_done);
PSX_HLE(0x800920B4, "PadEnableCom", pad_command_done);
PSX_HLE(0x80096230, "PadSetActAlign", pad_command_done);
PSX_HLE(0x80096268, "PadSetMainMode", pad_command_done);

int PadGetState() { return 6; }  // stable
PSX_HLE(0x80096090, "PadGetState", PadGetState);

int PadInfoAct() { return 0; }  // no actuators
PSX_HLE(0x8009615C, "PadInfoAct", PadInfoAct);

static void pad_no_vibration() {}
PSX_HLE(0x800962B0, "PadSetAct", pad_no_vibration);
PSX_HLE(0x8008F170, "PadStop", pad_no_vibration);

// For tests: forget the registered buffers.
void pad_library_reset() {
  pad_buffers[0] = pad_buffers[1] = nullptr;
  polling_started = false;
}
