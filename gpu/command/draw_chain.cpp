// The ordering-table walk: what the console's DMA engine does in the background, done at once.
#include "gpu/command/gpu.h"
#include "gpu/command/gpu_state.h"
#include "gpu/command/psx_span.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

ZEPT_HOOK_DEFINE(gpu_hook_offer_packet, r3d_offer_packet);  // while the native 3D renderer is on
ZEPT_HOOK_DEFINE(gpu_hook_end_chain, r3d_end_chain);

bool gpu_precise_off = false;

namespace {

constexpr u32 TAG_END = 0x800000;
constexpr u32 STEP_CAP = 0x100000;

// The display buffers' tables are linked backwards, so their entries 1 and 0 come last: what
// is linked there (the overlays) is drawn from integer positions.
bool front_most_overlay_entry(u32 p) {
  if (p - 0x800A89A0u > 0x800B0A50u - 0x800A89A0u) return false;  // most entries, at once
  return p == 0x800A89A0u || p == 0x800A89A4u || p == 0x800B0A4Cu || p == 0x800B0A50u;
}

// The DMA engine works on whole words: the low two bits of a link are not part of the address.
u32 next_packet(u32 tag) { return (tag & 0xFFFFFC) | PSX_KSEG0; }

bool oversized_reported = false;
bool cycle_reported = false;  // shared by the cycle and the step-cap messages
ReportedSites<64> outside_reported;
int walk_depth = 0;

// Words of PS1 memory from p on: every link leads into KSEG0, `in_ram` when p lies there with a
// whole word before the end of RAM; anything else (the first packet given) the long way.
inline u32 words_from(u32 p, u32 ram_end, bool in_ram) {
  return in_ram ? (ram_end - p) / 4 : psx_bytes_from(p) / 4;
}

// One line per address for a packet whose words do not lie in PS1 RAM.
void report_outside(u32 p) {
  if (!outside_reported.contains(p) && outside_reported.add(p))
    log_line("[gpu] DrawChain: packet at %08x lies outside PS1 RAM; the walk ends there", p);
}

}  // namespace

void DrawChain(u32 first) {
  // A walk started from inside a walk (a nested DrawOTag) leaves the outer walk as it found it.
  const bool outer_precise_off = gpu_precise_off;
  ++walk_depth;
  // Whether the precise positions can answer does not change while a walk runs: asked once.
  if (!gpu_precise_off && !zept_call(gpu_hook_precise_may_answer)) gpu_precise_off = true;
  u32 p = first & ~3u;
  const u32 ram_end = psx_ram_end;
  const u32 ram_bytes = ram_end - PSX_KSEG0;
  const u32 word_offsets = ram_bytes >= 4 ? ram_bytes - 3 : 0;  // KSEG0 offsets with a whole word of RAM
  // A cycle is found by meeting again a packet kept at steps 0, 1, 3, 7, 15, ...: once the gap
  // between two kept packets exceeds the cycle's length, the walk comes back to the kept one.
  u32 kept = p;
  for (u32 step = 0;; ++step) {
    // A table entry needs only its tag word: how many words follow is asked for packets.
    const bool in_ram = p - PSX_KSEG0 < word_offsets;
    if (!in_ram && words_from(p, ram_end, false) < 1) {
      report_outside(p);
      break;
    }
    const u32 tag = psx_ref<u32>(p);
    const u32 count = tag >> 24;
    // The next packet lies anywhere the game's table put it: fetched while this one decodes.
    const u32 next = next_packet(tag);
    __builtin_prefetch(psx_ptr<const void>(next));
    if (count == 0) {
      if (front_most_overlay_entry(p)) gpu_precise_off = true;
      if (gpu_hook_offer_packet) gpu_hook_offer_packet(p, 0u);
    } else {
      if (words_from(p, ram_end, in_ram) < count + 1) {
        report_outside(p);
        break;
      }
      if (count > 16 && !oversized_reported) {
        oversized_reported = true;
        log_line("[gpu] DrawChain: packet at %08x has %u words (tag %08x)", p, count, tag);
      }
      gpu_note_drawn_packet(psx_ptr<u32>(p));
      if (!zept_call(gpu_hook_offer_packet, p, count)) gp0_take_packet(psx_ptr<u32>(p) + 1, count);
    }
    if (tag & TAG_END) break;
    p = next;
    if (p == kept) {
      if (!cycle_reported) {
        cycle_reported = true;
        log_line("[gpu] DrawChain: cyclic ordering table at %08x", p);
      }
      break;
    }
    if ((step & (step + 1)) == 0) {
      kept = p;
      // The cap is a power of two, so the walk reaches it at a step that keeps a packet.
      static_assert((STEP_CAP & (STEP_CAP - 1)) == 0);
      if (step + 1 >= STEP_CAP) {
        if (!cycle_reported) {
          cycle_reported = true;
          log_line("[gpu] DrawChain: iteration cap hit (cyclic ordering table?)");
        }
        break;
      }
    }
  }
  --walk_depth;
  gpu_precise_off = walk_depth > 0 ? outer_precise_off : false;
  if (walk_depth == 0) zept_call(gpu_hook_end_chain);
}

// For tests: the once-per-process messages may come again.
void gpu_walk_forget_reports() {
  oversized_reported = cycle_reported = false;
  outside_reported.clear();
}
