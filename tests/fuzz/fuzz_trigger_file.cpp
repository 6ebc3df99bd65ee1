// The trigger file (.trg): loaded, checked and fixed up as a level's, its start scripts run and
// its nodes made, every node pulsed, then freed. The file module serves the input alone; a
// region or any other file it is asked for ends the input.
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/trigger/executor.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_bind.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/object_lists.h"

namespace {

constexpr u32 kHeap = 0x80100000, kHeapSize = 0x100000;
constexpr std::size_t kInputMax = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool bound = (bindings_install(), true);
  (void)bound;
  if (size > kInputMax) return 0;
  HeapTable[0] = {kHeap, kHeap + 0x10};
  HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
  Mem_Init();
  forget_object_lists();
  // The lights and other bits of the last input lived in the heap just emptied.
  for (CBit*& list : BitLists) list = nullptr;
  Bit_LiveCount = 0;
  for (u32& bucket : CommandPointHash) bucket = 0;
  CommandPoints = 0;
  TrigFile = 0;
  Trig_DeleteTrigFile();
  Spool_Init();
  fuzz_serve_file("FUZZ.trg", data, size);
  fuzz_run([] {
    Trig_InitialParseTRGFile("FUZZ");
    for (s32 node = 0; node < TrigNodeCount; ++node) Trig_SendPulseToNode(node);
    Trig_DeleteCommandPoints();
    Trig_DeleteTrigFile();
  });
  return 0;
}
