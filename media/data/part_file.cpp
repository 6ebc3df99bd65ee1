#include "media/data/part_file.h"

#include <SDL.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <string>

#include "media/data/data_folder.h"
#include "runtime/log/log.h"

std::string part_file_path(const char* target) {
  std::string t = target;
  std::size_t slash = t.find_last_of("\\/");
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return t.substr(0, name) + "." + t.substr(name) + ".part";
}

namespace {

// What the system said, in the words a user can act on.
std::string reason(int error) {
  switch (error) {
    case ENOSPC: return "no space left on the disk";
#if defined(EDQUOT)
    case EDQUOT: return "the disk quota is used up";
#endif
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "a folder is in the way";
    case ENOENT: return "its folder is missing";
    case ENOTDIR: return "a file is in the way";
    case ENAMETOOLONG: return "the path is too long";
    default: return error ? std::strerror(error) : "unknown error";
  }
}

// The first of the folders on the way to `path` (from the one whose name starts at `from`, down
// to `path` itself) that `pick` takes; empty when it takes none.
template <class Pick>
std::string first_level(const std::string& path, std::size_t from, Pick pick) {
  for (std::size_t end = from + 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/' && path[end] != '\\') continue;
    const std::string level = path.substr(0, end);
    if (pick(level.c_str())) return level;
  }
  return {};
}

// A folder of the Data folder that is a link leading out of it is no place for the game's files:
// they would be written outside the Data folder. The link is not the program's to remove (it
// may be the user's way to keep files elsewhere), so its folder is named and the user decides.
bool no_link_out_on_the_way(const std::string& path, std::string* failure) {
  char inside[HOST_PATH_MAX], real[HOST_PATH_MAX];
  if (!data_path(inside, sizeof inside, "") || path.compare(0, std::strlen(inside), inside) != 0) return true;
  const std::string level = first_level(path, std::strlen(inside), [](const char* level) {
    return file_exists(level) && data_path_leads_outside(level);
  });
  if (level.empty()) return true;
  *failure = level + " leads out of the Data folder";
  if (host_real_path(level.c_str(), real, sizeof real)) *failure += std::string(" (to ") + real + ")";
  *failure += "; the game writes nothing there. Remove the link (not what it leads to), and the next start "
              "extracts the game's files into a folder in its place.";
  return false;
}

}  // namespace

bool make_data_folder(const char* folder, std::string* failure) {
  std::string fixed = folder;
  path_fix_separators(fixed.data());
  if (!no_link_out_on_the_way(fixed, failure)) return false;
  errno = 0;
  if (make_directories(folder)) return true;
  const int error = errno;
  // A file where a folder should be (the Data folder itself, or one of its folders): the
  // system's word for it ("file exists", "not a directory") does not say which.
  const std::string level =
      first_level(folder, 0, [](const char* level) { return file_exists(level) && !folder_exists(level); });
  *failure = std::string("cannot create ") + folder + ": " +
             (level.empty() ? reason(error) : level + " is a file, not a folder");
  return false;
}

namespace {

// Flushes, closes and renames; on failure the part file is removed and the message comes back.
std::string finish_part(std::FILE* file, const char* part, const char* target) {
  errno = 0;
  bool flushed = file_sync(file);
  int flush_error = errno;
  bool closed = std::fclose(file) == 0;
  int close_error = errno;
  if (!flushed || !closed) {
    file_delete(part);
    return std::string("cannot write ") + part + ": " + reason(flushed ? close_error : flush_error);
  }
  errno = 0;
  if (file_replace(part, target)) return {};
  int replace_error = errno;
  file_delete(part);
  if (file_exists(target) && !file_is_regular(target))
    return std::string("cannot replace ") + target + ": a folder or something else that is not a file is in the way";
  return std::string("cannot replace ") + target + " with " + part + ": " + reason(replace_error);
}

}  // namespace

PartFile::PartFile(const char* target, PartFailure on_failure) : on_failure_(on_failure) {
  std::snprintf(target_, sizeof target_, "%s", target);
  std::snprintf(part_, sizeof part_, "%s", part_file_path(target).c_str());
  errno = 0;
  file_ = std::fopen(part_, "wb");
  if (!file_) fail(std::string("cannot create ") + part_ + ": " + reason(errno));
}

PartFile::~PartFile() { abandon(); }  // never committed: leave no half-written file behind

void PartFile::abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  file_delete(part_);
}

void PartFile::fail(const std::string& message) {
  abandon();
  failed_ = true;
  if (on_failure_ == PartFailure::Fatal) extraction_fatal("%s", message.c_str());
  log_line("%s", message.c_str());
}

void PartFile::write(const void* data, std::size_t size) {
  if (!file_ || !size) return;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) fail(std::string("cannot write ") + part_ + ": " + reason(errno));
}

void PartFile::print(const char* text) { write(text, std::strlen(text)); }

bool PartFile::commit() {
  if (!file_) return false;
  std::FILE* file = file_;
  file_ = nullptr;
  std::string failed = finish_part(file, part_, target_);
  if (failed.empty()) return true;
  fail(failed);
  return false;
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
  std::string failure;  // what went wrong first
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
    std::string failed = finish_part(job.file, job.part.c_str(), job.target.c_str());
    SDL_LockMutex(queue.lock);
    if (!failed.empty() && queue.failure.empty()) queue.failure = failed;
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
  if (!file_) return;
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
    extraction_fatal("%s", failure.c_str());
  }
  if (!started) {  // no helper thread: commit it here
    std::string failed = finish_part(file, part_, target_);
    if (!failed.empty()) extraction_fatal("%s", failed.c_str());
  }
}

void part_files_finish() {
  std::string failure = wait_for_commits();
  if (!failure.empty()) fatal_error("%s", failure.c_str());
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
