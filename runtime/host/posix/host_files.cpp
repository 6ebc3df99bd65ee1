// POSIX files and folders.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/host/host.h"

// Implements the host's file and folder services on POSIX calls: path queries, replacing and
// deleting, path building, opening for reading and folder listings. Failure comes back as false, a
// null pointer or zero, and a path that does not fit its buffer with the terminator is refused.
// file_replace relies on its order of steps, the source synced before the rename and the parent
// folder after it. A DirListing carries an open folder from dir_open through dir_next to
// dir_close, which frees it. Making a folder that already exists counts as success.
bool host_make_one_directory(const char* path) {
  if (mkdir(path, 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Regular files only: a FIFO, a socket or a device is no file the program reads (opening a
// FIFO would wait for a writer for ever).
bool file_is_regular(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool folder_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A path that cannot be queried gives 0, the same as an empty file.
u64 file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<u64>(st.st_size) : 0;
}

// Syncing a file does not cover its name, which lives in the folder, so the folder is synced too.
// "a/b" syncs "a", "/b" syncs "/" and "b" syncs "."; a failure here is not reported.
static void sync_parent_folder(const char* path) {
  char folder[HOST_PATH_MAX];
  std::size_t n = std::strlen(path);
  if (n >= sizeof folder) return;
  std::memcpy(folder, path, n + 1);
  char* slash = std::strrchr(folder, '/');
  if (!slash) std::strcpy(folder, ".");
  else if (slash == folder) folder[1] = 0;
  else *slash = 0;
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

bool file_replace(const char* from, const char* to) {
  int fd = open(from, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {  // written through: the data reach the disk before the name does
    fsync(fd);
    close(fd);
  }
  // Within one file system the rename is atomic, so whoever opens the target finds the old file or
  // the new one; across file systems it fails.
  if (rename(from, to) != 0) return false;
  sync_parent_folder(to);
  return true;
}

bool file_delete(const char* path) { return unlink(path) == 0; }

bool full_path(const char* name, char* buffer, int size) {
  if (size <= 0) return false;
  std::size_t n = std::strlen(name);
  if (name[0] == '/') {
    if (n >= static_cast<std::size_t>(size)) return false;
    std::memcpy(buffer, name, n + 1);
    return true;
  }
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return false;
  std::size_t c = std::strlen(cwd);
  // A working directory of "/" already ends in the separator. With "/tmp" and "a.txt" the total is
  // 4 + 1 + 5 = 10, so the buffer needs 11 bytes.
  bool root = c == 1;
  std::size_t total = c + (root ? 0 : 1) + n;
  if (total >= static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, cwd, c);
  if (!root) buffer[c++] = '/';
  std::memcpy(buffer + c, name, n + 1);
  return true;
}

bool exe_folder(char* buffer, int size) {
  char self[PATH_MAX];
  // readlink adds no terminator, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  char* slash = std::strrchr(self, '/');
  if (slash) *slash = 0;
  std::size_t len = std::strlen(self);
  if (len >= static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, self, len + 1);
  return true;
}

bool host_user_data_folder(char* buffer, int size) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  int n;
  // A relative XDG_DATA_HOME is passed over, and HOME decides instead.
  if (xdg && xdg[0] == '/') n = std::snprintf(buffer, size, "%s", xdg);
  else if (const char* home = std::getenv("HOME"); home && home[0])
    n = std::snprintf(buffer, size, "%s/.local/share", home);
  else
    return false;
  // snprintf returns the length it wanted to write, so n at or above size means the path was cut.
  return n > 0 && n < size;
}

std::FILE* file_open_read(const char* path) {
  // Opened without waiting (a FIFO would block until a writer came), then checked on the
  // descriptor itself, so that nothing can be swapped in between a check and the open.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  // The flag was needed for the open alone; ordinary reads follow.
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  // fdopen takes over the descriptor only when it succeeds.
  if (!file) close(fd);
  return file;
}

// Device and inode together name the file itself, so two paths that reach it through a link give
// equal ids.
bool host_file_id(const char* path, HostFileId* id) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  id->volume = static_cast<u64>(st.st_dev);
  id->file = static_cast<u64>(st.st_ino);
  return true;
}

bool host_real_path(const char* path, char* buffer, int size) {
  char real[PATH_MAX];
  if (!realpath(path, real)) return false;
  std::size_t n = std::strlen(real);
  if (n >= static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, real, n + 1);
  return true;
}

bool host_path_within(const char* path, const char* folder) {
  std::size_t n = std::strlen(folder);
  while (n > 1 && folder[n - 1] == '/') --n;  // "/" itself, or a folder without its last '/'
  if (std::strncmp(path, folder, n) != 0) return false;
  // The match must end at a component boundary: "/a/b" holds "/a/b" and "/a/b/c" but not "/a/bc".
  // The comparison is of text only, so both paths need the same spelling, as host_real_path gives
  // it.
  return path[n] == 0 || path[n] == '/' || folder[n - 1] == '/';
}

bool file_seek(std::FILE* file, u64 offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool file_sync(std::FILE* file) {
  // stdio's buffer has to reach the kernel first, or fsync would miss those bytes.
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

struct DirListing {
  DIR* dir;
  // Kept because readdir gives bare names, while dir_next needs a path to query each entry.
  char folder[HOST_PATH_MAX];
};

DirListing* dir_open(const char* folder) {
  DIR* d = opendir(folder);
  if (!d) return nullptr;
  auto* listing = static_cast<DirListing*>(std::calloc(1, sizeof(DirListing)));
  if (!listing) {
    closedir(d);
    return nullptr;
  }
  listing->dir = d;
  std::snprintf(listing->folder, sizeof listing->folder, "%s", folder);
  return listing;
}

bool dir_next(DirListing* listing, DirEntry* entry) {
  if (!listing) return false;
  while (dirent* e = readdir(listing->dir)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    std::snprintf(entry->name, sizeof entry->name, "%s", e->d_name);
    char path[HOST_PATH_MAX * 2];
    std::snprintf(path, sizeof path, "%s/%s", listing->folder, e->d_name);
    struct stat st;
    bool ok = stat(path, &st) == 0;
    entry->is_directory = ok && S_ISDIR(st.st_mode);
    struct stat own;
    // stat above follows links and lstat does not, so a link to a folder is both a directory and a
    // link. A link whose target is gone has ok false and a time of 0.
    entry->is_link = lstat(path, &own) == 0 && S_ISLNK(own.st_mode);
    // The same unit as a Windows file time: 100 ns since 1601.
    entry->last_write_time =
        ok ? (static_cast<u64>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + st.st_mtim.tv_nsec / 100 : 0;
    return true;
  }
  return false;
}

void dir_close(DirListing* listing) {
  if (!listing) return;
  closedir(listing->dir);
  std::free(listing);
}
