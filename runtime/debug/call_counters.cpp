/*
 * Counts calls by putting a small piece of machine code between a bound PS1 address and its native
 * function. Installing saves the old destination, writes a trampoline for the counter's slot and
 * then aims the address's jump at it. The trampolines add straight into counts, which the tick's
 * report copies out and sets back to 0. Slot i ties together counters[i], counts[i] and the i-th
 * trampoline in the page.
 */
#include "runtime/debug/call_counters.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/core/frame_state.h"
#include "runtime/debug/jump_patch.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/host_startup.h"

namespace {

struct Counter {
  u32 address;
  void* before;  // what the address's jump reached before it was counted
};
Counter counters[CALL_COUNTERS_MAX];
u32 counts[CALL_COUNTERS_MAX];  // added to by the trampolines
int counter_count = 0;
// Allocated at the first usable item and kept when the counters are removed, so a later install
// writes over the same slots. All CALL_COUNTERS_MAX trampolines must fit in its 4096 bytes.
u8* page = nullptr;

constexpr int kLineMax = 1023;

// inc dword [count]; jmp native
void write_trampoline(u8* t, u32* count, void* native) {
  std::memset(t, TRAMPOLINE_FILL, TRAMPOLINE_SIZE);
  t[0] = 0xFF;
  t[1] = 0x05;
  // The instruction holds an absolute 32-bit address, so the counter must lie where 32 bits reach
  // it. Opcode and address take 6 bytes, which is why the jump starts at t + 6.
  const u32 count_address = static_cast<u32>(reinterpret_cast<std::uintptr_t>(count));
  std::memcpy(t + 2, &count_address, 4);
  write_jump(t + 6, native);
}

// The hexadecimal number an item holds, when it holds nothing else.
bool parse_item(const char* item, const char* end, u32* address) {
  while (item < end && std::isspace(static_cast<unsigned char>(*item))) ++item;
  char* stop;
  unsigned long value = std::strtoul(item, &stop, 16);
  if (stop == item || stop > end) return false;
  while (stop < end && std::isspace(static_cast<unsigned char>(*stop))) ++stop;
  *address = static_cast<u32>(value);
  return stop == end;
}

void install_from_environment() {
  if (const char* list = std::getenv("ZEPT_COUNT")) call_counters_install(list);
}

void report_this_tick() {
  if (counter_count > 0) call_counters_report(frame_number);
}

}  // namespace

// A null or empty list adds nothing. Slots go on from the counters already installed, and the
// result includes those.
int call_counters_install(const char* list) {
  for (const char* p = list; p && *p;) {
    const char* comma = std::strchr(p, ',');
    const char* end = comma ? comma : p + std::strlen(p);
    u32 address;
    if (parse_item(p, end, &address) && bindings_find(address)) {
      if (counter_count == CALL_COUNTERS_MAX) {
        log_line("ZEPT_COUNT: at most %d functions are counted; the rest are not", CALL_COUNTERS_MAX);
        break;
      }
      if (!page && !(page = static_cast<u8*>(alloc_executable(4096)))) {
        log_line("ZEPT_COUNT: no executable memory for the counters");
        break;
      }
      u8* jump = psx_ptr<u8>(address);
      void* before = jump_target(jump);
      // Where the address holds no jump to read a target from, the binding itself is what the
      // trampoline goes on to.
      if (!before) before = bindings_find(address);
      const int i = counter_count++;
      counters[i] = {address, before};
      counts[i] = 0;
      u8* trampoline = page + TRAMPOLINE_SIZE * i;
      write_trampoline(trampoline, &counts[i], before);
      // Done last: the trampoline and its counter must be complete before a call can reach them.
      write_jump(jump, trampoline);
      host_flush_icache(address, 5);
    }
    p = comma ? comma + 1 : nullptr;
  }
  return counter_count;
}

void call_counters_report(u32 frame) {
  u32 tick_counts[CALL_COUNTERS_MAX];
  bool any = false;
  for (int i = 0; i < counter_count; ++i) {
    tick_counts[i] = counts[i];
    counts[i] = 0;
    any |= tick_counts[i] != 0;
  }
  if (!any) return;
  char line[kLineMax + 1];
  int length = 0;
  for (int i = 0; i < counter_count; ++i) {
    char item[kLineMax + 1];
    int item_length = std::snprintf(item, sizeof item, " %s=%u", psx_function_name(counters[i].address), tick_counts[i]);
    // snprintf returns the length it wanted, not what it wrote, and the copy below relies on the
    // real one.
    if (item_length > kLineMax) item_length = kLineMax;
    // A line that would grow too long goes out as it is; the counts go on in the next one.
    if (length > 0 && length + item_length > kLineMax) {
      log_line("count f%u:%s", frame, line);
      length = 0;
    }
    // The extra byte is the terminator, so the line can be logged after any item.
    std::memcpy(line + length, item, static_cast<std::size_t>(item_length) + 1);
    length += item_length;
  }
  log_line("count f%u:%s", frame, line);
}

u32 call_counter_value(int i) { return i >= 0 && i < counter_count ? counts[i] : 0; }

void call_counters_remove() {
  for (int i = 0; i < counter_count; ++i) write_jump(psx_ptr<u8>(counters[i].address), counters[i].before);
  counter_count = 0;
}

ZEPT_FILL_HOOK(startup_install_counters, install_from_environment);
ZEPT_FILL_HOOK(tick_report_counters, report_this_tick);
