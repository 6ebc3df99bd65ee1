// What the clock and the virtual calls cost: a pump with nothing due (every waiting call makes
// one), a whole tick with empty steps, and a virtual call through a PS1 table against a direct
// native call.
#include <cstdio>
#include <cstring>

#include "runtime/clock/tick_steps.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

u32 __attribute__((noinline)) operation(u32 self, u32 a) { return self + a; }

void jump_to(u32 address, const void* target) { bindings_redirect(address, const_cast<void*>(target)); }

template <class Body>
double ns_per_call(int count, Body body) {
  s64 start = host_counter();
  for (int i = 0; i < count; ++i) body(i);
  return double(host_counter() - start) * 1e9 / double(host_counter_frequency()) / count;
}

}  // namespace

int main() {
  PsxMapResult map = psx_memory_map();
  if (!map.kseg0) {
    std::fprintf(stderr, "clock bench: PS1 memory could not be mapped\n");
    return 1;
  }
  // The other modules' steps (window, CD) stay out of the figures.
  tick_pads = nullptr, tick_cd_stream = nullptr, tick_draw_done = nullptr, tick_present = nullptr;
  tick_report_counters = nullptr, tick_poll_events = nullptr, tick_debug_aids = nullptr;

  vblank_clock_init();
  vblank_clock.deadline = host_counter() + host_counter_frequency() * 3600;  // nothing due
  double pump = ns_per_call(2000000, [](int) { vblank_pump(); });
  double tick = ns_per_call(2000000, [](int) { vblank_tick(); });
  std::printf("clock: pump with nothing due %.1f ns, tick with empty steps %.1f ns\n", pump, tick);

  // One object of the game-object family; its table's row 3 names a bound PS1 address.
  const u32 object = 0x80150000, table = 0x80160000, function = 0x801f0000;
  jump_to(function, reinterpret_cast<const void*>(&operation));
  psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = table;
  psx_ref<PsxVtableEntry>(table + 8 * VSLOT_AI) = {-8, 0, function};
  void* obj = psx_ptr(object);
  volatile u32 sink = 0;
  double direct = ns_per_call(20000000, [&](int i) { sink = sink + operation(object - 8, u32(i)); });
  double helper = ns_per_call(20000000, [&](int i) { sink = sink + psx_vcall_AI_Ob_QuickAI(obj, u32(i)); });
  double typed = ns_per_call(20000000, [&](int i) {
    sink = sink + vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI, u32>(obj, u32(i));
  });
  std::printf("vcall: direct native call %.2f ns, helper through the table %.2f ns, typed vcall %.2f ns\n", direct,
              helper, typed);
  return 0;
}
