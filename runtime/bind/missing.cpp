// The body shared by every missing-function stub.
#include "runtime/bind/psx_bind.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"

static ReportedSites<512> reported_missing;

u32 missing_function_called(u32 address) {
  if (reported_missing.contains(address)) return 0;
  reported_missing.add(address);  // a full list stays full: a new address is then logged at every call
  log_line("missing function %08x (%s) called; returning 0", address, psx_function_name(address));
  if (env_present("ZEPT_STRICT")) fatal_error("missing function %08x (%s)", address, psx_function_name(address));
  return 0;
}

void missing_functions_forget() { reported_missing.clear(); }
