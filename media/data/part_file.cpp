#include "media/data/part_file.h"

#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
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

struct CommitQueue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Commit> jobs;
  int threads = 0;
  int busy = 0;
  std::string failure;  // the first file that could not be written
};
CommitQueue queue;

void commit_thread(void*) {
  std::unique_lock<std::mutex> hold(queue.lock);
  for (;;) {
    if (queue.jobs.empty()) {
      --queue.threads;  // idle: the next commit starts a thread again
      queue.changed.notify_all();
      return;
    }
    Commit job = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    ++queue.busy;
    queue.changed.notify_all();
    hold.unlock();
    const char* failed = finish_part(job.file, job.part.c_str(), job.target.c_str());
    hold.lock();
    --queue.busy;
    if (failed && queue.failure.empty()) queue.failure = failed;
  }
}

void report_failure(std::unique_lock<std::mutex>& hold) {
  if (queue.failure.empty()) return;
  std::string failed = queue.failure;
  hold.unlock();
  fatal_error("cannot write %s (disk full?)", failed.c_str());
}

}  // namespace

void PartFile::commit_in_background() {
  std::FILE* file = file_;
  file_ = nullptr;
  std::unique_lock<std::mutex> hold(queue.lock);
  report_failure(hold);
  queue.changed.wait(hold, [] { return queue.jobs.size() < COMMIT_QUEUE_MAX; });
  queue.jobs.push_back({file, part_, target_});
  if (queue.threads < COMMIT_THREADS) {
    ++queue.threads;
    if (!host_thread_start(commit_thread, nullptr, "data-commit")) {
      --queue.threads;
      Commit job = std::move(queue.jobs.back());
      queue.jobs.pop_back();
      hold.unlock();
      if (const char* failed = finish_part(job.file, job.part.c_str(), job.target.c_str()))
        fatal_error("cannot write %s (disk full?)", failed);
      return;
    }
  }
}

void part_files_finish() {
  std::unique_lock<std::mutex> hold(queue.lock);
  queue.changed.wait(hold, [] { return queue.threads == 0; });
  report_failure(hold);
}

void extraction_fatal(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  {
    std::unique_lock<std::mutex> hold(queue.lock);
    queue.changed.wait(hold, [] { return queue.threads == 0; });
  }
  fatal_error("%s", text);
}
