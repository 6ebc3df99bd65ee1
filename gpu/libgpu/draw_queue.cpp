// Ordering tables handed to the GPU, the draw-done callback and the library's waits.
#include <cstring>

#include "gpu/command/gpu.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

// Sends ordering tables to the GPU one at a time. A DrawOTag reached while another is still
// walking parks its list, and the outermost call draws the parked lists before it returns. That
// call then only marks the registered callback as pending; libgpu_run_drawsync_callback makes the
// call later. Everything is drawn by the time the outermost DrawOTag returns, so DrawSync has
// nothing to wait for.
u32* libgpu_empty_list();  // debug_font.cpp

namespace {

constexpr int QUEUE_CAPACITY = 32;

struct DrawQueue {
  bool busy;
  u32 lists[QUEUE_CAPACITY];
  int count;
  DrawDoneCallback callback;
  bool pending;
};
DrawQueue queue;
int debug_level = 0;

void walk(u32 list) {
  // The debug font's empty list lives in host memory: an end tag with nothing to draw.
  if (list == psx_addr(libgpu_empty_list())) return;
  DrawChain(list);
}

}  // namespace

int ResetGraph(int mode) {
  if (debug_level) log_line("[libgpu] ResetGraph(%d)", mode);
  // Only the low two bits count, so modes 1 and 5 both send GP1(01h), which just clears the
  // command buffer; the others send the full reset, GP1(00h). The queue and the callback stay as
  // they are.
  gpu_write_gp1((mode & 3) == 1 ? 0x01000000u : 0x00000000u);
  return 0;
}
PSX_HLE(0x8008C1A0, "ResetGraph", ResetGraph);

int SetGraphDebug(int level) {
  const int old = debug_level;
  debug_level = level;
  return old;
}
PSX_HLE(0x8008C314, "SetGraphDebug", SetGraphDebug);

DrawDoneCallback DrawSyncCallback(DrawDoneCallback func) {
  const DrawDoneCallback old = queue.callback;
  if (env_present("ZEPT_TRACE_CULL"))
    log_line("DrawSyncCallback(%p) old=%p", reinterpret_cast<void*>(func), reinterpret_cast<void*>(old));
  queue.callback = func;
  return old;
}
PSX_HLE(0x8008C370, "DrawSyncCallback", DrawSyncCallback);

// The GP1(03h) bit means display off, hence the inversion: mask 0 sends 1.
void SetDispMask(int mask) { gpu_write_gp1(0x03000000u | (mask == 0 ? 1u : 0u)); }
PSX_HLE(0x8008C3D0, "SetDispMask", SetDispMask);

int DrawSync(int mode) { return 0; }
PSX_HLE(0x8008C468, "DrawSync", DrawSync);

u32 GetODE() {
  vblank_pump();
  return vblank_counter & 1;
}
PSX_HLE(0x8008CF04, "GetODE", GetODE);

int GetVideoMode() { return 0; }
PSX_HLE(0x8009753C, "GetVideoMode", GetVideoMode);

void DrawOTag(const u32* list) {
  if (!list) return;
  const u32 address = psx_addr(list);
  if (queue.busy) {
    // Reached from inside a walk: drawn after the current list, unless the queue is full.
    if (queue.count == QUEUE_CAPACITY)
      walk(address);
    else
      queue.lists[queue.count++] = address;
    return;
  }
  queue.busy = true;
  walk(address);
  while (queue.count > 0) {
    // Copied out and removed before the walk, because that walk may append more lists. Lists B and
    // C queued during A are drawn as A, B, C.
    const u32 next = queue.lists[0];
    --queue.count;
    std::memmove(queue.lists, queue.lists + 1, sizeof(u32) * static_cast<u32>(queue.count));
    walk(next);
  }
  queue.busy = false;
  // A flag, not a count: several DrawOTag calls before the next step give one callback.
  if (queue.callback) queue.pending = true;
}
PSX_HLE(0x8008C8DC, "DrawOTag", DrawOTag);

void libgpu_run_drawsync_callback() {
  if (!queue.pending) return;
  // Cleared before the call, so a DrawOTag made by the callback can leave a new one pending.
  queue.pending = false;
  if (queue.callback) psx_callee<void()>(static_cast<u32>(reinterpret_cast<std::uintptr_t>(queue.callback)))();
}
ZEPT_FILL_HOOK(tick_draw_done, libgpu_run_drawsync_callback);

void libgpu_reset_state() {
  queue = DrawQueue{};
  debug_level = 0;
}

bool libgpu_drawdone_pending() { return queue.pending; }
