// POSIX: running a program of the build and removing a folder tree.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/host/host.h"

// Runs a child program with an adjusted environment, gathers its output through a pipe under a
// time limit, and removes folder trees. host_run_program prepares all arrays before the fork,
// polls the pipe until it ends or time runs out, then waits for the child. It returns the exit
// code, 128 plus the number of a fatal signal, -2 on timeout, or -1 when the run could not be set
// up or waited for.
extern char** environ;

int host_run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& working_dir, std::string* output, u32 timeout_ms, bool no_stderr) {
  if (args.empty()) return -1;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  // The environment of the child, prepared before fork.
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  // "A=1" replaces the inherited A, while a bare "A" only removes it. The '=' is part of the
  // comparison, so "AB=2" stays.
  for (const std::string& change : env) {
    std::string name = change.substr(0, change.find('='));
    for (auto it = vars.begin(); it != vars.end();)
      it = it->compare(0, name.size() + 1, name + "=") == 0 ? vars.erase(it) : it + 1;
    if (change.find('=') != std::string::npos) vars.push_back(change);
  }
  std::vector<char*> envp, argv;
  // These pointers reach into the strings of vars, which must not change from here on.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_copy = args;
  for (auto& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return -1;
  }
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    if (devnull > 0) close(devnull);
    // The copies made by dup2 stay open across execve, while the pipe's own descriptors close
    // there.
    dup2(out[1], 1);
    if (no_stderr) close(2);
    else dup2(out[1], 2);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With a write end still open in the parent, read would never report the end of the output.
  close(out[1]);
  char buffer[4096];
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool timed_out = false;
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsed = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    if (elapsed >= static_cast<long>(timeout_ms)) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd pfd{out[0], POLLIN, 0};
    // Waits for the time left at most; a result of 0 goes round again and meets the timeout test
    // above.
    int ready = poll(&pfd, 1, static_cast<int>(timeout_ms - elapsed));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      if (output) output->append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return -2;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

static int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// FTW_DEPTH visits the contents before their folder, which must be empty to be removed. FTW_PHYS
// does not follow links, so a link goes and its target stays.
void host_remove_tree(const char* path) { nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS); }
