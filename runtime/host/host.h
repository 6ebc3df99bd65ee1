// The one place that knows the operating system. Everything above this layer names one
// operation per need; the Win32 and POSIX implementations give the same results.
// Paths are narrow strings of at most HOST_PATH_MAX bytes; HOST_SEP is the folder separator.
#pragma once

#include <cstdio>
#include <vector>

#include "runtime/core/types.h"

inline constexpr int HOST_PATH_MAX = 260;
#if defined(_WIN32)
inline constexpr char HOST_SEP = '\\';
inline constexpr const char* HOST_PROGRAM_NAME = "zept.exe";  // as messages name the program
#else
inline constexpr char HOST_SEP = '/';
inline constexpr const char* HOST_PROGRAM_NAME = "zept";
#endif

// ---- memory ---------------------------------------------------------------------------------
using HostSection = void*;

// An executable, shareable memory section of `size` bytes; null on failure (error in *error).
HostSection host_section_create(u32 size, u32* error);
// Maps `size` bytes of the section from `offset` at exactly `address` (read/write/execute),
// never replacing an existing mapping.
bool host_section_map(HostSection section, u32 offset, u32 size, u32 address, u32* error);
// Reserves and commits read/write memory at exactly `address`.
bool host_alloc_fixed(u32 address, u32 size, u32* error);
// Committed read/write/execute memory anywhere (trampoline pages).
void* alloc_executable(u32 size);
void host_flush_icache(u32 address, u32 size);
// Whether `size` bytes at `address` can be read without a fault; safe inside a fault handler.
bool memory_readable(u32 address, u32 size);

// One region of the address space, in the Windows terms the logs use.
inline constexpr u32 HOST_MEM_COMMIT = 0x1000, HOST_MEM_RESERVE = 0x2000, HOST_MEM_FREE = 0x10000;
inline constexpr u32 HOST_MEM_PRIVATE = 0x20000, HOST_MEM_MAPPED = 0x40000, HOST_MEM_IMAGE = 0x1000000;
struct HostRegion {
  u32 start, end;        // [start, end)
  u32 allocation_base;
  u32 state, type;
};
// The region holding `address` (a free gap is a region too); false when the system cannot say.
bool host_memory_query(u32 address, HostRegion* region);
// Whether `address` lies in this program's own machine code (not in a shared library).
bool host_own_code(u32 address);

// ---- files and folders ----------------------------------------------------------------------
void path_fix_separators(char* path);
// Characters that no file name may hold on Windows (the separators, ':', '*', '?', '"', '<', '>',
// '|') and control characters.
bool file_name_char_refused(unsigned char c);
// Whether the first `length` characters of a name are a Windows device name (CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9, in any case): the part before the first '.', trailing spaces
// removed, as Windows reads it, so "nul.txt" and "COM1 .x" are devices too.
bool file_name_is_device(const char* name, std::size_t length);
// Whether a name can be one file's name on every host: not empty, no refused character, not
// ending in '.' or ' ' (Windows drops them), not a device name.
bool file_name_portable(const char* name);
// Makes the folder and every folder above it that is missing; on failure errno says why (as
// the C library numbers it, on every host).
bool make_directories(const char* path);
// A regular file (not a folder, FIFO, socket or device).
bool file_is_regular(const char* path);
bool file_exists(const char* path);
bool folder_exists(const char* path);
u64 file_size(const char* path);
bool file_replace(const char* from, const char* to);
bool file_delete(const char* path);
bool full_path(const char* name, char* buffer, int size);
// The program's folder, without a trailing separator; false when it does not fit.
bool exe_folder(char* buffer, int size);
// The user's folder for application data (saved games on Windows, XDG data home elsewhere).
bool host_user_data_folder(char* buffer, int size);
// Opens a regular file for reading in binary mode (anything else gives null, at once: a FIFO
// never makes it wait); seeks with 64-bit offsets.
std::FILE* file_open_read(const char* path);
// Which file or folder a path names, the same through every link to it.
struct HostFileId {
  u64 volume, file;
  bool operator==(const HostFileId&) const = default;
};
bool host_file_id(const char* path, HostFileId* id);
// The absolute path of what `path` names, every link on the way followed; false when it cannot
// be found or does not fit.
bool host_real_path(const char* path, char* buffer, int size);
// Whether a real path is `folder` (a real path too) or lies below it, names compared as the
// system compares them.
bool host_path_within(const char* path, const char* folder);
bool file_seek(std::FILE* file, u64 offset);
// Flushes a written file through to the disk (before file_replace).
bool file_sync(std::FILE* file);
// Reads a whole regular file of at most `max_size` bytes; false when it is not one, is larger
// or cannot be read.
bool file_read_whole(const char* path, u64 max_size, std::vector<u8>* data);

struct DirEntry {
  char name[HOST_PATH_MAX];
  bool is_directory;  // of what a link leads to
  bool is_link;       // a symbolic link (on Windows any reparse point: a junction too)
  u64 last_write_time;
};
struct DirListing;
DirListing* dir_open(const char* folder);
bool dir_next(DirListing* listing, DirEntry* entry);
void dir_close(DirListing* listing);

// ---- time -----------------------------------------------------------------------------------
s64 host_counter();
s64 host_counter_frequency();
void host_sleep(u32 milliseconds);

// ---- process --------------------------------------------------------------------------------
void host_message_box(const char* text);
[[noreturn]] void host_exit(int code);
// Whether the process has a standard-error destination (a console, a pipe or a file).
bool host_stderr_present();
// Opens `path` for writing and only then makes it standard error; false leaves stderr as it was.
bool host_redirect_stderr(const char* path);

// ---- threads --------------------------------------------------------------------------------
using HostThread = void*;
bool host_thread_start(void (*body)(void*), void* arg, const char* name);
// A handle of the calling thread that other threads can sample.
HostThread host_current_thread();
// How many threads the process has now, those still starting included (0 when unknown).
u32 host_thread_count();

// The registers of a stopped thread or of a faulting instruction.
struct CpuContext {
  u32 eax, ebx, ecx, edx, esi, edi, esp, ebp, eip, eflags;
  u32 dr6;  // debug status (bit 0: the write watch fired)
};
inline constexpr u32 CPU_TRAP_FLAG = 0x100;

// The highest address of the calling thread's stack (where its first frame began); 0 when the
// system cannot say.
u32 host_stack_top();

// Sets the calling thread's first debug address register to `dr0` and its debug control
// register to `dr7` (x86 layout; 0 removes the watch). A hit is a SingleStep fault with bit 0
// of dr6 set. False with the system's error in *error and the failing call's name in *call.
bool host_set_debug_registers(u32 dr0, u32 dr7, u32* error, const char** call);

// Stops `thread`, runs `sample` with its registers (inside a signal handler on POSIX: only
// async-signal-safe work), and lets it go on. False when its registers could not be had.
bool host_thread_sample(HostThread thread, void (*sample)(const CpuContext&, void*), void* arg);

// ---- faults ---------------------------------------------------------------------------------
enum class FaultKind {
  IntegerDivide,      // division by zero, or overflow (the handler tells them by the divisor)
  IntegerOverflow,    // division overflow where the system says so
  AccessViolation,
  SingleStep,
  IllegalInstruction,
  PrivilegedInstruction,
  StackOverflow,
  Other,
};
enum class FaultAccess { Read, Write, Execute };

inline constexpr u32 FAULT_CODE_ACCESS_VIOLATION = 0xC0000005u;
inline constexpr u32 FAULT_CODE_INT_DIVIDE = 0xC0000094u;
inline constexpr u32 FAULT_CODE_INT_OVERFLOW = 0xC0000095u;
inline constexpr u32 FAULT_CODE_ILLEGAL = 0xC000001Du;
inline constexpr u32 FAULT_CODE_PRIVILEGED = 0xC0000096u;
inline constexpr u32 FAULT_CODE_STACK_OVERFLOW = 0xC00000FDu;
inline constexpr u32 FAULT_CODE_SINGLE_STEP = 0x80000004u;

struct HostFault {
  FaultKind kind;
  u32 code;            // the exception code in the reports (Windows numbering on every host)
  CpuContext* cpu;     // changes are written back when the handler continues
  u32 address;         // faulting data address (access violations)
  FaultAccess access;
};
enum class FaultAnswer { Continue, Search };
using HostFaultHandler = FaultAnswer (*)(HostFault& fault);

// Installs the process-wide fault handler, first in line (an alternate stack on POSIX).
bool host_install_fault_handler(HostFaultHandler handler);
// Ends the process from inside a fault handler: shows `box_text` (unless null) in a message box
// outside the handler's context, then exits with `code`.
[[noreturn]] void host_fault_exit(const char* box_text, int code);
// Writes text straight to standard error; safe inside a fault handler.
void host_write_stderr(const char* text, u32 length);

// ---- programs (tools and tests) -------------------------------------------------------------
#include <string>
#include <vector>
// Runs a program and waits for it: standard output and error go into *output. `env` entries
// are "NAME=value" (set) or "NAME" (removed). The exit code, 128+n after signal n, -1 if it
// could not be started, -2 if it was still running after `timeout_ms` (it is then killed).
// With `no_stderr` the program starts without a standard-error handle at all.
int host_run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& working_dir, std::string* output, u32 timeout_ms = 120000,
                     bool no_stderr = false);
// Removes a folder with everything in it (no error when it is missing).
void host_remove_tree(const char* path);
