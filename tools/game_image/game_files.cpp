#include "tools/game_image/game_files.h"

#include <map>

#include "runtime/core/types.h"
#include "runtime/log/log.h"

namespace {

std::map<std::string, GameFileWriter>& writers() {
  static std::map<std::string, GameFileWriter> m;
  return m;
}

}  // namespace

GameFileRegistrar::GameFileRegistrar(const char* name, GameFileWriter writer) {
  if (!writers().emplace(name, writer).second) fatal_error("the synthetic game has two writers of %s", name);
}

std::vector<std::pair<std::string, std::string>> game_disc_files() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [name, writer] : writers()) files.emplace_back(name, writer());
  return files;
}
