// The declared hooks and their fills, gathered from static objects for the start-up check.
#include "runtime/core/hook.h"

#include <vector>

namespace {

// Filled by static constructors, so reached through functions (construction on first use).
std::vector<HookRecord>& declared() {
  static std::vector<HookRecord> hooks;
  return hooks;
}
std::vector<HookFill>& fills() {
  static std::vector<HookFill> made;
  return made;
}

}  // namespace

HookDeclaration::HookDeclaration(const char* name, const char* filler, bool (*filled)()) {
  declared().push_back({name, filler, filled});
}

void hook_filled(const char* name, const char* filler) { fills().push_back({name, filler}); }

const HookRecord* hooks_declared(u32* count) {
  *count = static_cast<u32>(declared().size());
  return declared().data();
}

const HookFill* hook_fills(u32* count) {
  *count = static_cast<u32>(fills().size());
  return fills().data();
}
