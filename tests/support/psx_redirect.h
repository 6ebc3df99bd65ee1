// Points a PS1 function address at a native function of the test (a fake or a recorder), as
// start-up binds functions: a 5-byte jump, in place until the next bindings_install (an
// address that start-up bound is aimed back by bindings_write_jumps).
#pragma once

#include "runtime/memory/psx_memory.h"

template <class F>
void psx_test_redirect(u32 address, F* target) {
  bindings_redirect(address, reinterpret_cast<void*>(target));
}
