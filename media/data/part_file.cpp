#include "media/data/part_file.h"

#include <SDL.h>

#include <cstdarg>
#include <cstring>
#include <deque>
#include <string>

#include "runtime/log/log.h"

PartFile::PartFile(const char* target) {
  std::snprintf(target_, sizeof target_, "%s", target);
  std::snprintf(part_, sizeof part_, "%s.part", target);
  file_ = std::fopen(part_, "wb");
  if (!file_) extraction_fatal("cannot create %s", part_);
}

PartFile::~PartFile() { abandon(); }  // never committed: leave no half-written file behind

void PartFile::abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  file_delete(part_);
}

void PartFile::fail(const char* name) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  file_delete(part_);
  extraction_fatal("cannot write %s (disk full?)", name);
}

void PartFile::write(const void* data, std::size_t size) {
  if (size && std::fwrite(data, 1, size, file_) != size) fail(part_);
}

void PartFile::print(const char* text) { write(text, std::strlen(text)); }

// Flushes, closes and renames; on failure the part file is removed and the name to report
// (the part file for a failed flush, the target for a failed close or rename) comes back.
static const char* finish_part(std::FILE* file, const char* part, const char* target) {
  bool synced = file_sync(file);
  bool closed = std::fclose(file) == 0;
  if (synced && closed && file_replace(part, target)) return nullptr;
  file_delete(part);
  return synced ? target : part;
}

void PartFile::commit() {
  std::FILE* file = file_;
  file_ = nullptr;
  if (const char* failed = finish_part(file, part_, target_)) extraction_fatal("cannot write %s (disk full?)", failed);
}

namespace {

constexpr int COMMIT_THREADS = 6;
constexpr std::size_t COMMIT_QUEUE_MAX = 32;

struct Commit {
  std::FILE* file;
  std::string part, target;
};

// The helper threads and the caller share this queue under one lock (SDL's, which every host
// build has; the Windows compiler's C++ library has no std::mutex).
struct CommitQueue {
  SDL_mutex* lock = nullptr;
  SDL_cond* changed = nullptr;
  std::deque<Commit> jobs;
  int threads = 0;
  std::string failure;  // the first file that could not be written
};
CommitQueue queue;

struct Hold {
  Hold() {
    if (!queue.lock) {
      queue.lock = SDL_CreateMutex();
      queue.changed = SDL_CreateCond();
      if (!queue.lock || !queue.changed) fatal_error("cannot create the lock of the file writers: %s", SDL_GetError());
    }
    SDL_LockMutex(queue.lock);
  }
  ~Hold() { SDL_UnlockMutex(queue.lock); }
  void wait() { SDL_CondWait(queue.changed, queue.lock); }
};

void commit_thread(void*) {
  Hold hold;
  for (;;) {
    if (queue.jobs.empty()) {
      --queue.threads;  // idle: the next commit starts a thread again
      SDL_CondBroadcast(queue.changed);
      return;
    }
    Commit job = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    SDL_CondBroadcast(queue.changed);
    SDL_UnlockMutex(queue.lock);
    const char* failed = finish_part(job.file, job.part.c_str(), job.target.c_str());
    SDL_LockMutex(queue.lock);
    if (failed && queue.failure.empty()) queue.failure = failed;
  }
}

// Waits until no helper thread is left; the first failure, if any.
std::string wait_for_commits() {
  Hold hold;
  while (queue.threads > 0) hold.wait();
  return queue.failure;
}

}  // namespace

void PartFile::commit_in_background() {
  std::FILE* file = file_;
  file_ = nullptr;
  std::string failure;
  bool started = true;
  {
    Hold hold;
    failure = queue.failure;
    if (failure.empty()) {
      while (queue.jobs.size() >= COMMIT_QUEUE_MAX) hold.wait();
      queue.jobs.push_back({file, part_, target_});
      if (queue.threads < COMMIT_THREADS) {
        ++queue.threads;
        if (!host_thread_start(commit_thread, nullptr, "data-commit")) {
          --queue.threads;
          queue.jobs.pop_back();
          started = false;
        }
      }
    }
  }
  if (!failure.empty()) {
    std::fclose(file);
    file_delete(part_);
    extraction_fatal("cannot write %s (disk full?)", failure.c_str());
  }
  if (!started) {  // no helper thread: commit it here
    if (const char* failed = finish_part(file, part_, target_)) extraction_fatal("cannot write %s (disk full?)", failed);
  }
}

void part_files_finish() {
  std::string failure = wait_for_commits();
  if (!failure.empty()) fatal_error("cannot write %s (disk full?)", failure.c_str());
}

void extraction_fatal(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  wait_for_commits();
  fatal_error("%s", text);
}
