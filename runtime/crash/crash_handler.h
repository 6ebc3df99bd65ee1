// The crash handler: gives the faults the PS1 would have survived their PS1 results (integer
// division, low KUSEG accesses), serves the write watch, and reports real crashes.
#pragma once

#include "runtime/core/types.h"
#include "runtime/host/host.h"

// Installs the handler first in line; start-up does this before PS1 memory exists.
bool crash_handler_install();
FaultAnswer crash_handler(HostFault& fault);

// The address the write watch looks at (0: none); its hits are reported by the handler.
extern u32 watch_address;

// For tests: forgets the division and redirection sites already reported.
void crash_handler_forget_sites();

// Writes "      %08x\n" for each return address along the frame chain from `ebp` (up to
// `max`), straight to standard error; safe inside a fault handler.
void write_frame_chain(u32 ebp, int max);
