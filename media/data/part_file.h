// Writing a file of the Data folder the safe way: into a part file beside it (".NAME.part": a
// name that begins with a dot, which no file taken from a disc may have, so a part file never
// collides with a target and the index never sees one), flushed to the disk, then renamed over
// the target. A failure removes the part file and says what failed ("cannot create %s: ...",
// "cannot write %s: no space left on the disk", "cannot replace %s: a folder is in the way").
// By default a failure ends the process; a file the program can do without reports it with a
// log line instead and writes nothing more.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/core/types.h"
#include "runtime/host/host.h"

enum class PartFailure { Fatal, Report };

class PartFile {
 public:
  explicit PartFile(const char* target, PartFailure on_failure = PartFailure::Fatal);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  void write(const void* data, std::size_t size);
  void print(const char* text);  // a line of text, as given
  // Flushes, closes and renames the part file over the target; false after a reported failure.
  bool commit();
  // The same, done by a helper thread while the caller goes on writing the next file: flushing
  // to the disk is most of the time an extraction takes, and flushes of several files overlap.
  // part_files_finish() waits for every such commit and reports the first failure.
  void commit_in_background();
  // Closes and removes the part file (before a fatal stop: no half-written file stays).
  void abandon();
  bool failed() const { return failed_; }
  const char* part_path() const { return part_; }

 private:
  void fail(const std::string& message);
  char target_[HOST_PATH_MAX];
  char part_[HOST_PATH_MAX + 8];
  std::FILE* file_ = nullptr;
  PartFailure on_failure_;
  bool failed_ = false;
};

// Makes a folder of the Data folder with the folders above it; false with the message that
// says why not ("cannot create %s: %s is a file, not a folder", "...: the disk is read-only").
// A folder on its way inside the Data folder that is a link leading out of it is refused ("%s
// leads out of the Data folder (to %s); the game writes nothing there. Remove the link ...").
bool make_data_folder(const char* folder, std::string* failure);

// The part file's path for a target: ".NAME.part" in the target's folder.
std::string part_file_path(const char* target);

// Waits until every background commit is done; a failed one ends the process with its message.
void part_files_finish();

// fatal_error for the extraction: the files already written are renamed into place first, so a
// stopped extraction leaves complete files behind it.
[[noreturn]] void extraction_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
