// Win32 files and folders.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host/host.h"

// The last Windows error in the C library's terms, as the POSIX host gives them.
static void errno_from_last_error() {
  // Has to run straight after the failed call, since a later Windows call may replace the last
  // error. Codes not listed here become EACCES.
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_WRITE_PROTECT: errno = EROFS; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    default: errno = EACCES; break;
  }
}

bool host_make_one_directory(const char* path) {
  if (CreateDirectoryA(path, nullptr)) return true;
  // Done before the attribute query, which can change the last error. errno therefore stays set
  // even when the folder already exists and the result is true.
  errno_from_last_error();
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A handle that only asks about the file (no reading or writing), folders included.
static HANDLE open_for_query(const char* path) {
  // Asking for no access and sharing everything lets the open succeed while others read or write
  // the file. FILE_FLAG_BACKUP_SEMANTICS is what allows a handle to a folder.
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Regular files only: a pipe or a device (CON, a named pipe) is no file the program reads.
bool file_is_regular(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  // Missing paths and folders are ruled out here, before a handle is opened to learn the type.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return false;
  HANDLE h = open_for_query(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return disk;
}

bool file_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool folder_exists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

u64 file_size(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // As on POSIX, a failed query and an empty file both give 0.
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  // The high half is widened before the shift, which a 32-bit value could not take: high 1 and low
  // 5 give 4294967301.
  return static_cast<u64>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool file_replace(const char* from, const char* to) {
  // With write-through the call returns only after the move has reached the disk. No copying is
  // allowed for, so a file cannot move to another volume this way.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno_from_last_error();
  return false;
}

bool file_delete(const char* path) { return DeleteFileA(path) != 0; }

bool full_path(const char* name, char* buffer, int size) {
  if (size <= 0) return false;
  DWORD n = GetFullPathNameA(name, static_cast<DWORD>(size), buffer, nullptr);
  // On success n leaves out the terminator; for a short buffer it is the size needed with it.
  // "C:\a" gives 4 with a size of 5, but 5 with a size of 4, which fails the test.
  return n > 0 && n < static_cast<DWORD>(size);
}

bool exe_folder(char* buffer, int size) {
  char module[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
  // A name that was cut returns the full buffer size, so it is refused and not used in part.
  if (n == 0 || n >= sizeof module) return false;
  char* slash = std::strrchr(module, '\\');
  // "C:\games\a.exe" becomes "C:\games", without a separator at the end.
  if (slash) *slash = 0;
  std::size_t len = std::strlen(module);
  if (len >= static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, module, len + 1);
  return true;
}

bool host_user_data_folder(char* buffer, int size) {
  // The known folder for saved games, then USERPROFILE, then the shell's profile folder.
  PWSTR wide = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SavedGames, KF_FLAG_CREATE, nullptr, &wide))) {
    // The length of -1 makes the terminator part of the conversion. A buffer that is too small
    // gives 0, and the next source is tried.
    int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, size, nullptr, nullptr);
    // The shell allocates the string and the caller has to free it, whether or not the conversion
    // worked.
    CoTaskMemFree(wide);
    if (n > 0) return true;
  }
  if (const char* profile = std::getenv("USERPROFILE")) {
    int n = std::snprintf(buffer, size, "%s\\Saved Games", profile);
    // A path that was cut does not count, and the search goes on to the shell's folder.
    if (n > 0 && n < size) return true;
  }
  char shell_profile[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, 0, shell_profile))) {
    int n = std::snprintf(buffer, size, "%s\\Saved Games", shell_profile);
    if (n > 0 && n < size) return true;
  }
  return false;
}

std::FILE* file_open_read(const char* path) {
  // Checked on the opened handle: only a file on a disk, never a pipe or a device.
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return nullptr;
  }
  // On success the descriptor owns the handle, so from then on _close releases both. Only a
  // failure of this call leaves the handle to CloseHandle.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  // _fdopen takes over the descriptor only when it succeeds; after that, closing the stream closes
  // everything beneath it.
  if (!file) _close(fd);
  return file;
}

bool host_file_id(const char* path, HostFileId* id) {
  HANDLE h = open_for_query(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return false;
  // Serial number and file index together identify the file, so two paths with equal ids lead to
  // the same one.
  id->volume = info.dwVolumeSerialNumber;
  id->file = static_cast<u64>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

bool host_real_path(const char* path, char* buffer, int size) {
  HANDLE h = open_for_query(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The extra room is for the prefix that Windows puts before the path and that is taken off
  // below.
  char real[HOST_PATH_MAX + 16];
  DWORD n = GetFinalPathNameByHandleA(h, real, sizeof real, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  if (n == 0 || n >= sizeof real) return false;
  // "\\?\C:\..." and "\\?\UNC\server\share\..." as the paths the program uses.
  const char* shown = real;
  // Declared out here because shown may point into it until the copy at the end.
  std::string unc;
  // Tested first, since the shorter prefix below matches these paths too. "\\?\UNC\server\share"
  // becomes "\\server\share", and "\\?\C:\a" becomes "C:\a".
  if (std::strncmp(real, "\\\\?\\UNC\\", 8) == 0) {
    unc = std::string("\\\\") + (real + 8);
    shown = unc.c_str();
  } else if (std::strncmp(real, "\\\\?\\", 4) == 0) {
    shown = real + 4;
  }
  std::size_t length = std::strlen(shown);
  if (length >= static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, shown, length + 1);
  return true;
}

bool host_path_within(const char* path, const char* folder) {
  std::size_t n = std::strlen(folder);
  while (n > 3 && (folder[n - 1] == '\\' || folder[n - 1] == '/')) --n;  // "C:\" itself keeps its separator
  // Case is ignored, as Windows file names usually are. A match also proves that path has at least
  // n characters, so path[n] can be read.
  if (_strnicmp(path, folder, n) != 0) return false;
  // The match must end at a component boundary: "C:\data" holds "C:\data\x" but not "C:\database".
  return path[n] == 0 || path[n] == '\\' || path[n] == '/' || folder[n - 1] == '\\';
}

bool file_seek(std::FILE* file, u64 offset) { return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0; }

// fflush empties the C library's buffer into the system, and _commit then has the system write it
// to disk.
bool file_sync(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

struct DirListing {
  HANDLE find;
  WIN32_FIND_DATAA data;
  // FindFirstFileA delivers the first entry together with the handle. While this is set, data
  // holds an entry that dir_next has not looked at yet.
  bool first_pending;
};

DirListing* dir_open(const char* folder) {
  char pattern[HOST_PATH_MAX + 2];
  int n = std::snprintf(pattern, sizeof pattern, "%s\\*", folder);
  // A pattern that was cut would name another folder, so the open fails instead.
  if (n < 0 || n >= static_cast<int>(sizeof pattern)) return nullptr;
  auto* listing = static_cast<DirListing*>(std::calloc(1, sizeof(DirListing)));
  if (!listing) return nullptr;
  listing->find = FindFirstFileA(pattern, &listing->data);
  if (listing->find == INVALID_HANDLE_VALUE) {
    std::free(listing);
    return nullptr;
  }
  listing->first_pending = true;
  return listing;
}

bool dir_next(DirListing* listing, DirEntry* entry) {
  if (!listing) return false;
  for (;;) {
    // Uses up the entry dir_open fetched; asking for the next one at once would lose it.
    if (listing->first_pending) listing->first_pending = false;
    else if (!FindNextFileA(listing->find, &listing->data)) return false;
    const char* name = listing->data.cFileName;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->is_directory = (listing->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Reparse points include symbolic links and junctions, so both are reported as links.
    entry->is_link = (listing->data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A Windows file time is already in the unit of last_write_time, so its two halves are only
    // joined.
    entry->last_write_time =
        static_cast<u64>(listing->data.ftLastWriteTime.dwHighDateTime) << 32 | listing->data.ftLastWriteTime.dwLowDateTime;
    return true;
  }
}

void dir_close(DirListing* listing) {
  if (!listing) return;
  // A search handle has its own closing call; CloseHandle does not apply to it.
  FindClose(listing->find);
  std::free(listing);
}
