// Win32: running a program of the build and removing a folder tree.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/host/host.h"

namespace {

// One argument quoted the way the C runtime splits a command line.
std::string quote(const std::string& arg) {
  // An empty argument needs quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so two become five. Before other characters they stay as they are.
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// Compares without case, as Windows does for variable names. The '=' must follow at once, so PATH
// does not match PATHEXT=.
bool same_name(const std::string& var, const std::string& name) {
  return var.size() > name.size() && var[name.size()] == '=' &&
         _strnicmp(var.c_str(), name.c_str(), name.size()) == 0;
}

}  // namespace

// Returns the program's exit code, -1 if it could not be started, or -2 if it ran out of time. An
// env entry NAME=value sets a variable, and NAME alone removes it. Output is drained even when
// output is null, so the child cannot block on a full pipe.
int host_run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& working_dir, std::string* output, u32 timeout_ms, bool no_stderr) {
  if (args.empty()) return -1;
  std::string command;
  for (const std::string& a : args) command += (command.empty() ? "" : " ") + quote(a);
  std::vector<std::string> vars;
  if (char* block = GetEnvironmentStringsA()) {
    // The block is a run of zero-terminated strings closed by an empty one; the same layout is
    // rebuilt below.
    for (char* p = block; *p; p += std::strlen(p) + 1) vars.emplace_back(p);
    FreeEnvironmentStringsA(block);
  }
  for (const std::string& change : env) {
    std::string name = change.substr(0, change.find('='));
    for (auto it = vars.begin(); it != vars.end();) it = same_name(*it, name) ? vars.erase(it) : it + 1;
    if (change.find('=') != std::string::npos) vars.push_back(change);
  }
  std::string block;
  for (const std::string& v : vars) block += v + '\0';
  block += '\0';

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return -1;
  // The pipe is created with both ends inheritable, but the child needs only the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = write_end;
  si.hStdError = no_stderr ? nullptr : write_end;
  PROCESS_INFORMATION pi{};
  BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, block.data(),
                                working_dir.empty() ? nullptr : working_dir.c_str(), &si, &pi);
  // While this process held a write end too, the pipe would never report that the child had closed
  // its own.
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return -1;
  }
  DWORD start = GetTickCount();
  bool timed_out = false;
  char buffer[4096];
  for (;;) {
    // Checked before each read: a program that never stops printing is still ended in time.
    if (GetTickCount() - start > timeout_ms) {
      timed_out = true;
      TerminateProcess(pi.hProcess, 1);
      break;
    }
    DWORD available = 0;
    // Peeking does not block, whereas ReadFile on an empty pipe would wait and keep the time limit
    // from being checked.
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr)) break;  // closed
    if (available) {
      DWORD n = 0;
      if (!ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
      if (output) output->append(buffer, n);
      continue;
    }
    // The 5 ms wait also paces the polling while there is no output.
    if (WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0) {
      // Gone: read what is left, then stop.
      while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available) {
        DWORD n = 0;
        if (!ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
        if (output) output->append(buffer, n);
      }
      break;
    }
  }
  // The pipe may close before the process ends, and TerminateProcess does not wait for the end.
  // The exit code is final only after this wait.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read_end);
  return timed_out ? -2 : static_cast<int>(code);
}

// Empties the folder depth first, because RemoveDirectoryA takes only an empty one. Failures are
// not reported.
void host_remove_tree(const char* path) {
  char pattern[HOST_PATH_MAX * 2];
  std::snprintf(pattern, sizeof pattern, "%s\\*", path);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern, &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Following these two entries would recurse into the same folder or its parent.
      if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, "..")) continue;
      char child[HOST_PATH_MAX * 2];
      std::snprintf(child, sizeof child, "%s\\%s", path, data.cFileName);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) host_remove_tree(child);
      else DeleteFileA(child);
    } while (FindNextFileA(find, &data));
    // An open search can hold the folder, so it is closed before the removal.
    FindClose(find);
  }
  RemoveDirectoryA(path);
}
