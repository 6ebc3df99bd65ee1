// POSIX time, process and thread services.
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/posix/posix_context.h"

// Supplies the clock, sleeping, the message box, process exit, standard error and threads.
// host_counter counts nanoseconds on a clock that is not set back, so a difference divided by
// host_counter_frequency is in seconds. Threads start detached, with their start data passed on
// the heap. host_thread_sample lets one caller in at a time through sample_lock and shares the
// sample variables and a semaphore with sample_handler, which runs on the sampled thread.
s64 host_counter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<s64>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

s64 host_counter_frequency() { return 1000000000LL; }

void host_sleep(u32 milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left into ts, so the next round sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void host_message_box(const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zeptiva", text, nullptr);
}

#if ZEPT_COVERAGE
extern "C" void __gcov_dump();
#endif

void host_exit(int code) {
  // _exit does not flush the C library's streams.
  std::fflush(stderr);
#if ZEPT_COVERAGE
  __gcov_dump();  // the coverage build's line counters, which _exit would lose
#endif
  _exit(code);
}

bool host_stderr_present() { return fcntl(2, F_GETFD) != -1; }

bool host_redirect_stderr(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (fd == 2) return true;  // the lowest free descriptor was standard error's own
  bool ok = dup2(fd, 2) == 2;
  // Descriptor 2 is now a copy of its own, and dup2 leaves it without the close-on-exec flag, so
  // child programs inherit it.
  close(fd);
  return ok;
}

struct ThreadStart {
  void (*body)(void*);
  void* arg;
  // Linux limits a thread name to 15 characters and a terminator; longer names are cut to fit.
  char name[16];
};

static void* thread_trampoline(void* p) {
  // Copied and freed before the body runs, so a thread that never returns holds no start data.
  ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  pthread_setname_np(pthread_self(), start.name);
  start.body(start.arg);
  return nullptr;
}

bool host_thread_start(void (*body)(void*), void* arg, const char* name) {
  auto* start = new ThreadStart{body, arg, {}};
  std::snprintf(start->name, sizeof start->name, "%s", name);
  pthread_t t;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int rc = pthread_create(&t, &attr, thread_trampoline, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // No thread exists to free the data in this case.
    delete start;
    return false;
  }
  return true;
}

u32 host_thread_count() {
  // Linux shows one folder here for each thread of the process. A count of 0 means the list could
  // not be opened.
  DirListing* tasks = dir_open("/proc/self/task");
  if (!tasks) return 0;
  u32 count = 0;
  DirEntry entry;
  while (dir_next(tasks, &entry)) ++count;
  dir_close(tasks);
  return count;
}

HostThread host_current_thread() { return reinterpret_cast<HostThread>(pthread_self()); }

// Sampling: a signal to the thread captures its registers in its own handler, which runs the
// sampler there and posts a semaphore; the sampler waits for it with a timeout.
static sem_t sample_done;
static void (*sample_fn)(const CpuContext&, void*);
static void* sample_arg;
static pthread_mutex_t sample_lock = PTHREAD_MUTEX_INITIALIZER;
static bool sample_ready;

static void sample_handler(int, siginfo_t*, void* uc) {
  int saved = errno;
  CpuContext cpu = posix_context_read(static_cast<ucontext_t*>(uc));
  if (sample_fn) sample_fn(cpu, sample_arg);
  sem_post(&sample_done);
  errno = saved;
}

// SIGRTMIN is a run-time value in glibc, hence a function and not a constant.
static int sample_signal() { return SIGRTMIN + 4; }

bool host_thread_sample(HostThread thread, void (*sample)(const CpuContext&, void*), void* arg) {
  pthread_mutex_lock(&sample_lock);
  if (!sample_ready) {
    sem_init(&sample_done, 0, 0);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = sample_handler;
    sa.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(sample_signal(), &sa, nullptr);
    sample_ready = true;
  }
  while (sem_trywait(&sample_done) == 0) {  // a late answer of an earlier sample
  }
  // Both are set before the signal goes out, because the handler on the other thread reads them.
  sample_fn = sample;
  sample_arg = arg;
  bool ok = false;
  if (pthread_kill(reinterpret_cast<pthread_t>(thread), sample_signal()) == 0) {
    timespec deadline;
    // sem_timedwait takes an absolute time on the real-time clock, not the monotonic one.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 1;
    int rc;
    while ((rc = sem_timedwait(&sample_done, &deadline)) != 0 && errno == EINTR) {
    }
    ok = rc == 0;
  }
  if (!ok) sample_fn = nullptr;  // a late handler then samples nothing
  pthread_mutex_unlock(&sample_lock);
  return ok;
}
