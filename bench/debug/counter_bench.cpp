// What a ZEPT_COUNT counter costs: calls of one PS1 address before and after it is counted
// (the trampoline adds one memory increment and one jump).
#include <cstdio>

#include "runtime/bind/psx_bind.h"
#include "runtime/debug/call_counters.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"

namespace {

constexpr u32 kAddress = 0x800F1000;
u32 __attribute__((noinline)) operation(u32 a) { return a * 3 + 1; }

double ns_per_call(int count) {
  volatile u32 sink = 0;
  auto f = psx_fn<u32(u32)>(kAddress);
  s64 start = host_counter();
  for (int i = 0; i < count; ++i) sink = sink + f(static_cast<u32>(i));
  return double(host_counter() - start) * 1e9 / double(host_counter_frequency()) / count;
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "counter bench: PS1 memory could not be mapped\n");
    return 1;
  }
  PsxBinding table[] = {{kAddress, psx_native(&operation)}, {0, nullptr}};
  bindings_index_add(table, "c");
  bindings_index_merge();
  bindings_write_jumps();
  const int calls = 50000000;
  ns_per_call(calls / 10);  // warm up
  double plain = ns_per_call(calls);
  call_counters_install("800f1000");
  double counted = ns_per_call(calls);
  std::printf("call counter: uncounted %.2f ns, counted %.2f ns per call (ratio %.2f)\n", plain, counted,
              counted / plain);
  return 0;
}
