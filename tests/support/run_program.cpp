/*
 * Gives tests their child processes, program paths, temporary folders and whole-file reads and
 * writes. Child output passes through one line-end conversion, so the same expected text serves on
 * every platform. Temporary folders are named after the running gtest test, which keeps tests in
 * parallel processes out of each other's files and lets one call remove all that a test made.
 */
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/host/host.h"

static std::string without_cr_lf(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}

ProgramRun run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& working_dir, unsigned timeout_ms, bool no_stderr) {
  ProgramRun run;
  run.exit_code = host_run_program(args, env, working_dir, &run.output, timeout_ms, no_stderr);
  // Windows programs end their text lines with CR LF; the tests compare lines as "\n".
  run.output = without_cr_lf(run.output);
  return run;
}

#if defined(_WIN32)
static const char kExeSuffix[] = ".exe";
#else
static const char kExeSuffix[] = "";
#endif

std::string test_program(const std::string& name) {
  char path[HOST_PATH_MAX];
  const std::string file = name + kExeSuffix;
  // A full path still names the program when the child starts in another working folder, as
  // run_test_in_child has it do. If it can't be resolved, the plain file name is returned.
  return full_path(file.c_str(), path, sizeof path) ? std::string(path) : file;
}

ProgramRun run_test_in_child(const std::string& program, const std::string& test, const std::vector<std::string>& env) {
  return run_program({test_program(program), "--gtest_filter=" + test}, env, test_temp_dir("child"));
}

std::string tool_program(const std::string& name) { return std::string(ZEPT_TOOLS_DIR) + "/" + name + kExeSuffix; }

// Tests run as separate processes side by side: each test's folders lie in one of its own.
static std::string test_owner_dir(const testing::TestInfo* info) {
  // Outside a running test gtest has no test info, and the folder is then called "none".
  std::string owner = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  for (char& c : owner)
    if (c == '/' || c == '\\') c = '_';
  return std::string("tmp") + HOST_SEP + owner;
}

std::string test_temp_dir(const std::string& name) {
  std::string dir = test_owner_dir(testing::UnitTest::GetInstance()->current_test_info()) + HOST_SEP + name;
  // Each call starts with an empty folder, so asking twice for one name within a test discards
  // what the first use left there.
  host_remove_tree(dir.c_str());
  make_directories(dir.c_str());
  char full[HOST_PATH_MAX];
  return full_path(dir.c_str(), full, sizeof full) ? std::string(full) : dir;
}

void remove_test_temp_dirs(const testing::TestInfo& test) { host_remove_tree(test_owner_dir(&test).c_str()); }

// A file that can't be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string read_text_file(const std::string& path) {
#if defined(_WIN32)
  return without_cr_lf(read_file(path));
#else
  return read_file(path);
#endif
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
