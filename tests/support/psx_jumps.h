// Test code reached through PS1 addresses, as the game reaches its functions: the real bindings
// once per process (and again for tables seeded since), and a recorder of the calls that reach a set of addresses (a test's own
// functions take an address with psx_test_redirect).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tests/support/psx_redirect.h"
#include "tools/game_image/game_image.h"

// Writes every binding's jump: once per test process, and once more whenever tables of modules
// not seeded at the last install have been seeded since (their classes' rows are read then), so
// that a test binds the same whichever tests ran before it.
inline void install_bindings_once() {
  static u32 installed_with = ~0u;
  const u32 seeded = game_image_seeded_modules();
  if (seeded == installed_with) return;
  installed_with = seeded;
  bindings_index_clear();
  bindings_install();
}

// Records, by name, every call that reaches the addresses it is given, in order (the callees
// do nothing and return 0); its end writes every binding's jump back.
//   CallRecorder calls;
//   calls.watch<at::Db_Init.address, at::Pad_Update.address>();
//   ... calls.names() == {"Db_Init(void)", ...}
class CallRecorder {
 public:
  CallRecorder() { install_bindings_once(); log().clear(); }
  ~CallRecorder() { bindings_write_jumps(); }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  template <u32... Addresses>
  void watch() {
    (psx_test_redirect(Addresses, &hit<Addresses>), ...);
  }
  // The first argument of each call is recorded too: "Init_Cleanup(int)(1)".
  template <u32... Addresses>
  void watch_with_argument() {
    (psx_test_redirect(Addresses, &hit_with_argument<Addresses>), ...);
  }
  // A caller's own entry in the same list (hooks and test functions).
  static void note(const std::string& text) { log().push_back(text); }
  const std::vector<std::string>& names() const { return log(); }
  void clear() { log().clear(); }

 private:
  static std::vector<std::string>& log() {
    static std::vector<std::string> calls;
    return calls;
  }
  template <u32 Address>
  static u32 hit() {
    log().push_back(psx_function_name(Address));
    return 0;
  }
  template <u32 Address>
  static u32 hit_with_argument(s32 argument) {
    log().push_back(std::string(psx_function_name(Address)) + "(" + std::to_string(argument) + ")");
    return 0;
  }
};
