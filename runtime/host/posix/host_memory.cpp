// POSIX memory services: a memfd section viewed at fixed addresses, fixed anonymous memory,
// and the address-space queries the start-up notes and the backtraces need.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"

extern "C" char __executable_start[];
extern "C" char __etext[];

HostSection host_section_create(u32 size, u32* error) {
  int fd = memfd_create("zept-psx-ram", MFD_CLOEXEC);
  if (fd < 0) {
    *error = static_cast<u32>(errno);
    return nullptr;
  }
  if (ftruncate(fd, size) != 0) {
    *error = static_cast<u32>(errno);
    close(fd);
    return nullptr;
  }
  // The descriptor is the section; +1 keeps descriptor 0 distinct from failure.
  return reinterpret_cast<HostSection>(static_cast<std::uintptr_t>(fd) + 1);
}

static void* map_exact(void* want, u32 size, int prot, int flags, int fd, u32 offset, u32* error) {
  void* got = mmap(want, size, prot, flags | MAP_FIXED_NOREPLACE, fd, static_cast<off_t>(offset));
  if (got == MAP_FAILED) {
    *error = static_cast<u32>(errno);
    return nullptr;
  }
  if (got != want) {  // a kernel without MAP_FIXED_NOREPLACE takes the address as a hint
    munmap(got, size);
    *error = EEXIST;
    return nullptr;
  }
  return got;
}

bool host_section_map(HostSection section, u32 offset, u32 size, u32 address, u32* error) {
  int fd = static_cast<int>(reinterpret_cast<std::uintptr_t>(section) - 1);
  return map_exact(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size,
                   PROT_READ | PROT_WRITE | PROT_EXEC, MAP_SHARED, fd, offset, error) != nullptr;
}

bool host_alloc_fixed(u32 address, u32 size, u32* error) {
  return map_exact(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size,
                   PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0, error) != nullptr;
}

void* alloc_executable(u32 size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void host_flush_icache(u32, u32) {
  // x86 keeps instruction and data caches coherent; nothing to do.
}

// A pipe whose write end takes bytes from the address: the kernel answers EFAULT for unreadable
// memory instead of faulting, which makes the check safe inside a signal handler.
static int probe_pipe[2] = {-1, -1};

bool memory_readable(u32 address, u32 size) {
  if (size == 0) return true;
  if (address == 0) return false;
  iovec local{}, remote{};
  unsigned char sink[64];
  u32 done = 0;
  while (done < size) {
    u32 chunk = size - done < sizeof sink ? size - done : static_cast<u32>(sizeof sink);
    local.iov_base = sink;
    local.iov_len = chunk;
    remote.iov_base = reinterpret_cast<void*>(static_cast<std::uintptr_t>(address + done));
    remote.iov_len = chunk;
    long n = syscall(SYS_process_vm_readv, getpid(), &local, 1UL, &remote, 1UL, 0UL);
    if (n == static_cast<long>(chunk)) {
      done += chunk;
      continue;
    }
    if (n < 0 && errno == EFAULT) return false;
    // process_vm_readv refused (a sandbox may forbid it): fall back to the pipe.
    if (probe_pipe[0] < 0 && pipe2(probe_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    ssize_t w = write(probe_pipe[1], remote.iov_base, chunk);
    while (read(probe_pipe[0], sink, sizeof sink) > 0) {
    }
    if (w != static_cast<ssize_t>(chunk)) return false;
    done += chunk;
  }
  return true;
}

bool host_memory_query(u32 address, HostRegion* region) {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char line[512];
  u32 gap_start = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long lo = 0, hi = 0;
    char perms[8] = {};
    char path[300] = {};
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %299s", &lo, &hi, perms, path) < 3) continue;
    if (address < lo) {  // in the free gap before this mapping
      *region = {gap_start, static_cast<u32>(lo), 0, HOST_MEM_FREE, 0};
      found = true;
      break;
    }
    if (address < hi) {
      u32 type = HOST_MEM_PRIVATE;
      if (perms[3] == 's') type = HOST_MEM_MAPPED;
      else if (path[0] == '/') type = HOST_MEM_IMAGE;
      *region = {static_cast<u32>(lo), static_cast<u32>(hi), static_cast<u32>(lo),
                 perms[0] == '-' && perms[1] == '-' && perms[2] == '-' ? HOST_MEM_RESERVE : HOST_MEM_COMMIT, type};
      found = true;
      break;
    }
    gap_start = static_cast<u32>(hi);
  }
  std::fclose(maps);
  if (!found) {
    *region = {gap_start, 0, 0, HOST_MEM_FREE, 0};  // free up to the top of the address space
    found = true;
  }
  return found;
}

bool host_own_code(u32 address) {
  return address >= reinterpret_cast<std::uintptr_t>(__executable_start) &&
         address < reinterpret_cast<std::uintptr_t>(__etext);
}
