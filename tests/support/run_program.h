// Runs a program of the build (the real zept, a fixture tool) and collects what it printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing {
class TestInfo;
}

struct ProgramRun {
  int exit_code = -1;   // -1 when it could not be started; 128+n when killed by signal n; -2 timed out
  std::string output;   // standard output and standard error together
};

// `env` entries are "NAME=value" (set) or "NAME" alone (removed); the rest is inherited.
// A run still going after `timeout_ms` is killed and reports exit code -2.
// With `no_stderr` it starts without any standard-error handle.
ProgramRun run_program(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                       const std::string& working_dir = "", unsigned timeout_ms = 120000, bool no_stderr = false);

// The path of a program built beside the test executables ("memory_map_probe").
std::string test_program(const std::string& name);
// One test of a test program ("panel_tests", "Suite.Name") in a process of its own, the second
// process of the calling test. It runs in a folder of the calling test's own: the folders that
// its fixture makes (test_temp_dir) are then not those of the same test run on its own beside it
// by ctest, where it skips after its fixture has made them anew and before it removes them.
ProgramRun run_test_in_child(const std::string& program, const std::string& test, const std::vector<std::string>& env);
// The path of a fixture tool of tools/ ("make_ps1_disc").
std::string tool_program(const std::string& name);

// A fresh empty folder under the build's test folder, unique to the running test; the test's
// folders are removed when it passes.
std::string test_temp_dir(const std::string& name);
// Removes every folder test_temp_dir gave the test.
void remove_test_temp_dirs(const testing::TestInfo& test);
// Whole file as a string; empty when it cannot be read.
std::string read_file(const std::string& path);
// A text file the system wrote in the platform's text mode, its line ends read as "\n" (on
// Windows only CR LF is folded, so a bare CR or LF still shows).
std::string read_text_file(const std::string& path);
bool write_file(const std::string& path, const std::string& bytes);
