#include "tests/support/run_program.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/host/host.h"

ProgramRun run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& working_dir) {
  ProgramRun run;
  run.exit_code = host_run_program(args, env, working_dir, &run.output);
  return run;
}

std::string test_temp_dir(const std::string& name) {
  std::string dir = std::string("tmp") + HOST_SEP + name;
  host_remove_tree(dir.c_str());
  make_directories(dir.c_str());
  char full[HOST_PATH_MAX];
  return full_path(dir.c_str(), full, sizeof full) ? std::string(full) : dir;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
