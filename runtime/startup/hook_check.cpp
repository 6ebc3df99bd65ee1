/*
 * Compares the hooks that are declared with the fills that were registered and collects every
 * mismatch as text before anything is reported. The result goes to the start-up check, which
 * returns quietly on an empty list and otherwise ends the program. Hooks and fills are matched by
 * name, as strings.
 */
#include "runtime/startup/hook_check.h"

#include <cstring>
#include <iterator>

#include "runtime/core/hook.h"
#include "runtime/log/log.h"

namespace {

constexpr OptionalHook kOptional[] = {
    {"fatal_error_stop", "a fuzz target's way back from a fatal error; in the program a fatal error ends it"},
    {"gpu_hook_offer_packet",
     "filled only while the native 3D renderer is on (r3d_watch_walks), so that a walk without it makes no call"},
};

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool optional(const char* name) {
  for (const OptionalHook& h : kOptional)
    if (same(h.name, name)) return true;
  return false;
}

}  // namespace

const OptionalHook* optional_hooks(unsigned* count) {
  *count = static_cast<unsigned>(std::size(kOptional));
  return kOptional;
}

std::vector<std::string> hook_problems() {
  u32 n = 0, fill_count = 0;
  const HookRecord* hooks = hooks_declared(&n);
  const HookFill* fills = hook_fills(&fill_count);
  std::vector<std::string> empty, other;
  for (u32 i = 0; i < n; ++i) {
    const HookRecord& h = hooks[i];
    // Looks back at earlier hooks only, so a pair with the same name is reported once and not from
    // both sides.
    for (u32 j = 0; j < i; ++j)
      if (same(hooks[j].name, h.name)) other.push_back(std::string("hook ") + h.name + " is defined twice");
    if (!h.filled() && !optional(h.name)) empty.push_back(std::string("hook ") + h.name + " is not filled");
    u32 times = 0;
    for (u32 j = 0; j < fill_count; ++j) {
      if (!same(fills[j].name, h.name)) continue;
      // Testing for exactly 2 gives one message even when a hook is filled three times.
      if (++times == 2) other.push_back(std::string("hook ") + h.name + " is filled twice");
      if (!same(fills[j].filler, h.filler))
        other.push_back(std::string("hook ") + h.name + " is filled by " + fills[j].filler + ", but its definition names " +
                        h.filler);
    }
  }
  // Catches a list entry whose hook was renamed or removed, which would otherwise excuse nothing
  // unnoticed.
  for (const OptionalHook& o : kOptional) {
    bool declared = false;
    for (u32 i = 0; i < n && !declared; ++i) declared = same(hooks[i].name, o.name);
    if (!declared) other.push_back(std::string("optional hook ") + o.name + " is not a hook");
  }
  // Unfilled hooks go in front because the first text becomes the fatal message.
  empty.insert(empty.end(), other.begin(), other.end());
  return empty;
}

void hooks_check() {
  const std::vector<std::string> problems = hook_problems();
  if (problems.empty()) return;
  // Starts at 1, as the first problem goes to fatal_error below.
  for (std::size_t i = 1; i < problems.size(); ++i) log_line("%s", problems[i].c_str());
  fatal_error("%s", problems[0].c_str());
}
