// ZEPT_WATCH: a hardware watch on writes to one PS1 word. The main thread's first debug
// register holds the word's address and the control register enables it for 4-byte data
// writes; the crash handler reports each hit ("watch: ..."), the first 200 of them.
#pragma once

#include "runtime/core/types.h"

inline constexpr u32 WATCH_CONTROL = 0xD0001;  // breakpoint 0, local, data writes, 4 bytes

// What sets the debug registers (the host's, or a test's recorder).
using DebugRegisterSetter = bool (*)(u32 dr0, u32 dr7, u32* error, const char** call);

// Arms the watch on the word of a hexadecimal PS1 address, logging the result; true when armed.
bool write_watch_arm(const char* text, DebugRegisterSetter set);
