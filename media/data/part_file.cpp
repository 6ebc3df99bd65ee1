#include "media/data/part_file.h"

#include <cstring>

#include "runtime/log/log.h"

PartFile::PartFile(const char* target) {
  std::snprintf(target_, sizeof target_, "%s", target);
  std::snprintf(part_, sizeof part_, "%s.part", target);
  file_ = std::fopen(part_, "wb");
  if (!file_) fatal_error("cannot create %s", part_);
}

PartFile::~PartFile() {
  if (file_) {  // never committed: leave no half-written file behind
    std::fclose(file_);
    file_delete(part_);
  }
}

void PartFile::fail(const char* name) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  file_delete(part_);
  fatal_error("cannot write %s (disk full?)", name);
}

void PartFile::write(const void* data, std::size_t size) {
  if (size && std::fwrite(data, 1, size, file_) != size) fail(part_);
}

void PartFile::print(const char* text) { write(text, std::strlen(text)); }

void PartFile::commit() {
  if (!file_sync(file_)) fail(part_);
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed || !file_replace(part_, target_)) {
    file_delete(part_);
    fatal_error("cannot write %s (disk full?)", target_);
  }
}
