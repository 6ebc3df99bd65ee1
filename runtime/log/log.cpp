/*
 * Formats printf-style messages and writes them to standard error, flushing each time so the text
 * is out even if the process dies next. Ordinary and trace lines share write_line, which uses a
 * stack buffer and turns to the heap for long text. Fatal errors format into a fixed buffer of
 * their own, offer the message to the hook, and then print it and exit.
 */
#include "runtime/log/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/core/env.h"
#include "runtime/host/host.h"

int trace_enabled = 0;

static void write_line(const char* prefix, const char* format, va_list args) {
  char stack_buffer[1024];
  va_list copy;
  // Formatting uses up args, and a long line has to be formatted a second time.
  va_copy(copy, args);
  int prefix_len = std::snprintf(stack_buffer, sizeof stack_buffer, "%s", prefix);
  int n = std::vsnprintf(stack_buffer + prefix_len, sizeof stack_buffer - prefix_len - 1, format, args);
  char* line = stack_buffer;
  if (n < 0) n = 0;
  // The 2 covers the newline and the terminating null: with an empty prefix, 1022 characters still
  // fit in the 1024 bytes and 1023 go to the heap.
  if (static_cast<std::size_t>(prefix_len + n) + 2 > sizeof stack_buffer) {
    line = static_cast<char*>(std::malloc(prefix_len + n + 2));
    if (line) {
      std::snprintf(line, prefix_len + 1, "%s", prefix);
      std::vsnprintf(line + prefix_len, n + 1, format, copy);
    } else {
      line = stack_buffer;
      // Without heap memory the line is cut to what the stack buffer already holds.
      n = static_cast<int>(sizeof stack_buffer) - prefix_len - 2;
    }
  }
  va_end(copy);
  line[prefix_len + n] = '\n';
  line[prefix_len + n + 1] = 0;
  std::fputs(line, stderr);
  std::fflush(stderr);
  if (line != stack_buffer) std::free(line);
}

void log_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line("", format, args);
  va_end(args);
}

void trace_line(const char* format, ...) {
  if (!trace_enabled) return;
  va_list args;
  va_start(args, format);
  write_line("", format, args);
  va_end(args);
}

ZEPT_HOOK_DEFINE(fatal_error_stop, stop_on_fatal);  // by the fuzz targets, as they start

void fatal_error(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // Comes before any output, so a hook that throws leaves nothing printed and no exit.
  zept_call(fatal_error_stop, static_cast<const char*>(message));
  std::fprintf(stderr, "FATAL: %s\n", message);
  std::fflush(stderr);
  if (!env_present("ZEPT_HEADLESS")) host_message_box(message);
  host_exit(1);
}

void print_backtrace(const char* text) {
  std::fprintf(stderr, "*** %s\n    backtrace:\n", text);
  // Starts at this function's own frame, so the first address printed is the one it returns to.
  walk_frames(static_cast<u32>(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))), 24,
              [](u32 ret) { std::fprintf(stderr, "      %08x\n", ret); });
  std::fflush(stderr);
}
