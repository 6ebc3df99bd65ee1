// Win32 time, process and thread services.
#include <windows.h>
#include <tlhelp32.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

#include "runtime/host/host.h"

// A raw tick count: divide the difference of two readings by host_counter_frequency to get
// seconds.
s64 host_counter() {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
}

s64 host_counter_frequency() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return f.QuadPart;
}

void host_sleep(u32 milliseconds) { Sleep(milliseconds); }

void host_message_box(const char* text) { MessageBoxA(nullptr, text, "Zeptiva", MB_OK | MB_ICONERROR); }

void host_exit(int code) {
  // ExitProcess is called directly instead of exit, so buffered error text is written out first.
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(code));
}

bool host_stderr_present() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

bool host_redirect_stderr(const char* path) {
  // freopen closes the old stream before it opens the new file. Trying the path first keeps a bad
  // one from costing the process its standard error.
  std::FILE* probe = std::fopen(path, "w");
  if (!probe) return false;  // standard error stays as it was
  std::fclose(probe);
  if (_fileno(stderr) < 0) {
    // Started without a standard-error handle (from Explorer, or with it closed), the C runtime
    // marks the stream as having no descriptor, and freopen then refuses it: descriptor 2 is
    // given the file first, so the stream has one to reopen.
    int fd = _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    bool given = _dup2(fd, 2) == 0;
    _close(fd);
    if (!given) return false;
#if !defined(_UCRT)
    stderr->_file = 2;
#endif
  }
  if (!std::freopen(path, "w", stderr)) return false;
  // freopen changes only the C runtime's stream. The Win32 handle is set as well, so that
  // GetStdHandle, as used by host_stderr_present, finds the same file.
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
  return true;
}

namespace {
// Carries the two values through the single pointer CreateThread passes on. It is allocated by
// host_thread_start and freed by the new thread.
struct ThreadStart {
  void (*body)(void*);
  void* arg;
};
DWORD WINAPI thread_trampoline(void* p) {
  // Copied and freed before the body runs, so nothing leaks if the body never returns.
  ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  start.body(start.arg);
  return 0;
}
}  // namespace

bool host_thread_start(void (*body)(void*), void* arg, const char*) {
  auto* start = new ThreadStart{body, arg};
  HANDLE t = CreateThread(nullptr, 0, thread_trampoline, start, 0, nullptr);
  if (!t) {
    // No thread exists to free the block, so it is freed here.
    delete start;
    return false;
  }
  // Closing the handle does not stop the thread; it runs on detached, and nobody can join it.
  CloseHandle(t);
  return true;
}

u32 host_thread_count() {
  // The snapshot holds the threads of the whole system whatever process ID is given, hence the
  // owner test in the loop. A failed snapshot counts as 0.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  u32 count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == self) ++count;
  CloseHandle(snapshot);
  return count;
}

HostThread host_current_thread() {
  HANDLE real = nullptr;
  // GetCurrentThread gives a pseudo-handle that means whichever thread uses it. The duplicate is a
  // real handle, so another thread can pass it to host_thread_sample. It stays null if duplication
  // fails.
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE, DUPLICATE_SAME_ACCESS);
  return real;
}

// Must not be given the calling thread, which would suspend itself before reaching ResumeThread.
// The callback runs while the target is stopped, so it must not wait for a lock the target may
// hold, including the heap's.
bool host_thread_sample(HostThread thread, void (*sample)(const CpuContext&, void*), void* arg) {
  HANDLE h = static_cast<HANDLE>(thread);
  if (SuspendThread(h) == static_cast<DWORD>(-1)) return false;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  bool ok = GetThreadContext(h, &context) != 0;
  if (ok) {
    CpuContext cpu{context.Eax, context.Ebx, context.Ecx, context.Edx, context.Esi, context.Edi,
                   context.Esp, context.Ebp, context.Eip, context.EFlags, 0};
    sample(cpu, arg);
  }
  // Runs whether or not the context could be read; otherwise the target would stay suspended.
  ResumeThread(h);
  return ok;
}
