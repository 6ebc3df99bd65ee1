// The start-up check of the hooks: every hook is filled, by the function its definition names,
// once; only the few on the list of optional hooks may be empty.
#pragma once

#include <string>
#include <vector>

struct OptionalHook {
  const char* name;
  const char* reason;  // why the program runs with it empty
};
const OptionalHook* optional_hooks(unsigned* count);

// One text per problem, "hook NAME is not filled" first among them; empty when all is well.
std::vector<std::string> hook_problems();
// Logs every problem and ends the program with the first as a fatal error.
void hooks_check();
