/*
 * Keeps two name-ordered registries, one of functions that produce a disc file's bytes and one of
 * named damages, filled by the registrars' constructors while static objects are initialised. A
 * writer runs only when game_disc_files or game_disc_file asks for bytes, and runs again on the
 * next request, since results are not kept. A chosen damage is applied to its file's fresh bytes,
 * and the writer itself stays unchanged.
 */
#include "tools/game_image/game_files.h"

#include <map>

#include "runtime/core/types.h"
#include "runtime/log/log.h"

namespace {

// A function-local static is built on first use, so a registrar in another source file can insert
// here whatever the order of static initialisation.
std::map<std::string, GameFileWriter>& writers() {
  static std::map<std::string, GameFileWriter> m;
  return m;
}

struct Damage {
  std::string file;
  GameFileDamage fn;
};

std::map<std::string, Damage>& damages() {
  static std::map<std::string, Damage> m;
  return m;
}

}  // namespace

GameFileRegistrar::GameFileRegistrar(const char* name, GameFileWriter writer) {
  if (!writers().emplace(name, writer).second) fatal_error("the synthetic game has two writers of %s", name);
}

GameFileDamageRegistrar::GameFileDamageRegistrar(const char* damage, const char* file, GameFileDamage fn) {
  if (!damages().emplace(damage, Damage{file, fn}).second)
    fatal_error("the synthetic game has two damages named %s", damage);
}

std::vector<std::pair<std::string, std::string>> game_disc_files(const std::string& damage) {
  const Damage* chosen = nullptr;
  if (!damage.empty()) {
    auto found = damages().find(damage);
    if (found == damages().end()) fatal_error("the synthetic game has no damage named %s", damage.c_str());
    chosen = &found->second;
  }
  std::vector<std::pair<std::string, std::string>> files;
  bool damaged = false;
  for (const auto& [name, writer] : writers()) {
    files.emplace_back(name, writer());
    if (chosen && name == chosen->file) {
      files.back().second = chosen->fn(files.back().second);
      damaged = true;
    }
  }
  // Reached when the damage exists but no writer has its file name; without this stop the caller
  // would get an undamaged disc.
  if (chosen && !damaged) fatal_error("the damage %s names %s, which the synthetic game has not", damage.c_str(),
                                      chosen->file.c_str());
  return files;
}

std::vector<std::string> game_disc_damages() {
  std::vector<std::string> names;
  for (const auto& entry : damages()) names.push_back(entry.first);
  return names;
}

std::vector<std::string> game_disc_file_names() {
  std::vector<std::string> names;
  for (const auto& entry : writers()) names.push_back(entry.first);
  return names;
}

std::string game_disc_file(const std::string& name) {
  auto found = writers().find(name);
  if (found == writers().end()) fatal_error("the synthetic game has no file %s", name.c_str());
  return found->second();
}
