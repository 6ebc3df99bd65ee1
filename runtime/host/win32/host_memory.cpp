// Win32 memory services: an executable page-file section mapped at fixed addresses, fixed
// VirtualAlloc, and VirtualQuery for the start-up notes and the backtrace walks.
#include <windows.h>

#include "runtime/host/host.h"

// *error is written only when creation fails. The handle belongs to the caller.
HostSection host_section_create(u32 size, u32* error) {
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, 0, size, nullptr);
  if (!section) *error = GetLastError();
  return section;
}

// Succeeds only if the view lands exactly at the address asked for. Windows wants offset and
// address to be multiples of the allocation granularity, normally 64 KB.
bool host_section_map(HostSection section, u32 offset, u32 size, u32 address, u32* error) {
  void* want = reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
  void* got = MapViewOfFileEx(section, FILE_MAP_ALL_ACCESS | FILE_MAP_EXECUTE, 0, offset, size, want);
  if (got == want) return true;
  *error = GetLastError();
  // The error code is read before this call, which could replace it.
  if (got) UnmapViewOfFile(got);
  return false;
}

// Windows rounds a reservation down to the allocation granularity: asking for 0x12345 could give
// 0x10000. The comparison turns such a block down and it is released again.
bool host_alloc_fixed(u32 address, u32 size, u32* error) {
  void* want = reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
  void* got = VirtualAlloc(want, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (got == want) return true;
  *error = GetLastError();
  if (got) VirtualFree(got, 0, MEM_RELEASE);
  return false;
}

void* alloc_executable(u32 size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
}

void host_flush_icache(u32 address, u32 size) {
  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size);
}

// Walks the range one region at a time, since protection can change inside it. For address 0x1FF0
// and size 0x20, a region ending at 0x2000 is followed by a second query at 0x2000. The answer
// holds only as long as the mapping stays as it is.
bool memory_readable(u32 address, u32 size) {
  if (size == 0) return true;
  if (address == 0) return false;
  u32 end = address + size;
  // A range that wraps past 4 GB is refused: 0xFFFFFFF0 + 0x20 gives 0x10.
  if (end < address) return false;
  for (u32 at = address; at < end;) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)), &info, sizeof info)) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || info.Protect == 0) return false;
    u32 region_end = static_cast<u32>(reinterpret_cast<std::uintptr_t>(info.BaseAddress)) + static_cast<u32>(info.RegionSize);
    // The end of a region at the top of the address space wraps to 0. Without this test the walk
    // would start over from there.
    if (region_end <= at) return false;
    at = region_end;
  }
  return true;
}

bool host_memory_query(u32 address, HostRegion* region) {
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &info, sizeof info)) return false;
  u32 base = static_cast<u32>(reinterpret_cast<std::uintptr_t>(info.BaseAddress));
  *region = {base, base + static_cast<u32>(info.RegionSize),
             static_cast<u32>(reinterpret_cast<std::uintptr_t>(info.AllocationBase)), info.State, info.Type};
  return true;
}

bool host_own_code(u32 address) {
  static u32 start, end;
  // The bounds come from the PE headers of the running executable and are read once. With a base
  // of 0x400000, BaseOfCode 0x1000 and SizeOfCode 0x5000, the range is 0x401000 up to but not
  // including 0x406000.
  if (!start) {
    auto* base = reinterpret_cast<const u8*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    start = static_cast<u32>(reinterpret_cast<std::uintptr_t>(base)) + nt->OptionalHeader.BaseOfCode;
    end = start + nt->OptionalHeader.SizeOfCode;
  }
  return address >= start && address < end;
}
