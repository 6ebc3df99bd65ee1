// The processor time ffmpeg reports for its work with -benchmark (user plus system time, its
// start-up left out), to set beside our own process's processor time, which counts both too.
#pragma once

#include <cstdlib>
#include <string>

// Seconds from ffmpeg's "bench: utime=...s stime=...s" line, or -1 when the output has none.
inline double ffmpeg_processor_seconds(const std::string& output) {
  const size_t user = output.find("utime="), system = output.find("stime=");
  if (user == std::string::npos || system == std::string::npos) return -1.0;
  return std::atof(output.c_str() + user + 6) + std::atof(output.c_str() + system + 6);
}
