/*
 * Runs shell scripts and Unix programs for tests and hands back their exit status, by a different
 * route on each platform. On Windows a program call becomes a quoted script whose output goes to a
 * log, and run_unix_command starts that script through Wine and polls for the status file it
 * leaves. Elsewhere both calls go straight to run_program.
 */
#include "tests/support/unix_command.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/host/host.h"
#include "tests/support/run_program.h"

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote added
    // and the string opened again: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

#if defined(_WIN32)

// Wine shows the Unix root as drive Z:.
std::string unix_path(const std::string& path) {
  std::string unix = path;
  if (unix.size() >= 2 && (unix[0] == 'Z' || unix[0] == 'z') && unix[1] == ':') unix = unix.substr(2);
  for (char& c : unix)
    if (c == '\\') c = '/';
  return unix;
}

int run_unix_command(const std::string& script, unsigned timeout_ms) {
  // Wine does not wait for a Unix program: the script leaves its status in a file that appears
  // under its final name only when it is whole.
  static int runs = 0;
  const std::string status = test_temp_dir("unix_command_" + std::to_string(runs++)) + "\\status";
  // The parentheses run the script in a subshell, so an `exit` inside it still lets the status be
  // written.
  const std::string command = "start /unix /bin/sh -c \"(" + script + "); echo $? > " + shell_quoted(unix_path(status)) +
                              ".part && mv " + shell_quoted(unix_path(status)) + ".part " +
                              shell_quoted(unix_path(status)) + "\"";
  if (std::system(command.c_str()) != 0) return -1;
  for (unsigned waited = 0; !file_is_regular(status.c_str()); waited += 20) {
    if (waited > timeout_ms) return -1;
    host_sleep(20);
  }
  const std::string text = read_file(status);
  return text.empty() ? -1 : std::atoi(text.c_str());
}

int run_unix_program(const std::vector<std::string>& args, std::string* output, unsigned timeout_ms) {
  static int runs = 0;
  const std::string log = test_temp_dir("unix_program_" + std::to_string(runs++)) + "\\output";
  std::string script;
  for (const std::string& arg : args) {
    // Only an argument that starts with the drive is converted; an option with a path inside it
    // ("-o=Z:\x") passes unchanged.
    const bool windows_path = arg.size() >= 3 && (arg[0] == 'Z' || arg[0] == 'z') && arg[1] == ':' &&
                              (arg[2] == '\\' || arg[2] == '/');
    script += (script.empty() ? "" : " ") + shell_quoted(windows_path ? unix_path(arg) : arg);
  }
  const int status = run_unix_command(script + " >" + shell_quoted(unix_path(log)) + " 2>&1", timeout_ms);
  if (output) *output = read_file(log);
  return status;
}

#else

std::string unix_path(const std::string& path) { return path; }

int run_unix_program(const std::vector<std::string>& args, std::string* output, unsigned timeout_ms) {
  const ProgramRun run = run_program(args, {}, "", timeout_ms);
  if (output) *output = run.output;
  return run.exit_code;
}

int run_unix_command(const std::string& script, unsigned timeout_ms) {
  const int status = run_program({"/bin/sh", "-c", script}, {}, "", timeout_ms).exit_code;
  // A failed start (-1), a timeout (-2) and a signal (128+n) all become -1, as does a script's own
  // status of 128 or more.
  return status >= 0 && status < 128 ? status : -1;
}

#endif
