// The world code's one way to report what could repeat every frame: each site speaks once, the
// first time it is reached.
#pragma once

#include "runtime/log/log.h"

#define M3D_LOG_ONCE(...)              \
  do {                                 \
    static bool said_ = false;         \
    if (!said_) log_line(__VA_ARGS__); \
    said_ = true;                      \
  } while (0)
