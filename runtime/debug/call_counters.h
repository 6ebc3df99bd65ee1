// ZEPT_COUNT: calls of chosen PS1 functions counted per tick. Each counted address's jump is
// re-aimed at a trampoline that adds 1 to its counter and jumps on to what the address reached
// before; every tick logs the counts of the tick ("count f%u: name=count ...") and resets them.
#pragma once

#include "runtime/core/types.h"

inline constexpr int CALL_COUNTERS_MAX = 32;

// Counts the bound addresses of a list (hexadecimal PS1 addresses separated by ","); items that
// are not bound or not hexadecimal numbers are passed over. Returns the number of counters.
int call_counters_install(const char* list);
// Logs the tick's counts when any is not 0 (lines of at most 1023 characters) and resets them.
void call_counters_report(u32 frame);

// For tests: the count of counter i now; and every counted jump aimed back, no counters left.
u32 call_counter_value(int i);
void call_counters_remove();
