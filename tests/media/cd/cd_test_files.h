// Small host files for the drive tests: sectors whose bytes say which sector they are.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/cd/cd_drive.h"
#include "tests/support/run_program.h"

// `sectors` raw sectors; byte k of sector n is (n * 7 + k) & 0xFF, and bytes 0-3 hold n.
inline std::string make_sector_file(const std::string& dir, const std::string& name, u32 sectors) {
  std::string bytes(static_cast<std::size_t>(sectors) * CD_SECTOR_SIZE, '\0');
  for (u32 n = 0; n < sectors; ++n)
    for (u32 k = 0; k < CD_SECTOR_SIZE; ++k) bytes[n * CD_SECTOR_SIZE + k] = static_cast<char>((n * 7 + k) & 0xFF);
  std::string path = dir + "/" + name;
  write_file(path, bytes);
  return path;
}

// A file of `sectors` sectors that takes no room on the disk.
inline std::string make_sparse_file(const std::string& dir, const std::string& name, u64 sectors) {
  std::string path = dir + "/" + name;
  write_file(path, "");
  std::filesystem::resize_file(path, sectors * CD_SECTOR_SIZE);
  return path;
}

// No PS1 image anywhere: ZEPT_DISC names a file that does not exist, and image reads fail.
inline void drive_without_disc() {
  setenv("ZEPT_DISC", "/nonexistent/zept1.bin", 1);
  cd_set_no_disc(true);
  cd_mounts_reset();
  cd_drive = CdDriveState{};
}
