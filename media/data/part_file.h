// Writing a file of the Data folder the safe way: into "<target>.part" beside it, flushed to the
// disk, then renamed over the target. Every failure removes the part file and ends the process
// with a message naming the file ("cannot create %s", "cannot write %s (disk full?)").
#pragma once

#include <cstdio>

#include "runtime/core/types.h"
#include "runtime/host/host.h"

class PartFile {
 public:
  explicit PartFile(const char* target);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  void write(const void* data, std::size_t size);
  void print(const char* text);  // a line of text, as given
  // Flushes, closes and renames the part file over the target.
  void commit();
  // The same, done by a helper thread while the caller goes on writing the next file: flushing
  // to the disk is most of the time an extraction takes, and flushes of several files overlap.
  // part_files_finish() waits for every such commit and reports the first failure.
  void commit_in_background();
  // Closes and removes the part file (before a fatal stop: no half-written file stays).
  void abandon();

 private:
  [[noreturn]] void fail(const char* name);
  char target_[HOST_PATH_MAX];
  char part_[HOST_PATH_MAX + 8];
  std::FILE* file_ = nullptr;
};

// Waits until every background commit is done; a failed one ends the process with its message.
void part_files_finish();

// fatal_error for the extraction: the files already written are renamed into place first, so a
// stopped extraction leaves complete files behind it.
[[noreturn]] void extraction_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
