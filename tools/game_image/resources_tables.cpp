// The front end's resources in the executable: the file sets and their names, the tables of
// the shell's resources and the pack manager, and GShellResources as the shell file's static
// initialiser builds it.
#include "game/frontend/resources/resources.h"
#include "tools/game_image/game_image.h"

namespace {

// The 15 file sets, in set order.
constexpr const char* kSets[FILE_SETS][4] = {
    {"main_h.bmp", "mainf.fnt", "selectp.bmp"},
    {"selectp.bmp", "select2p.bmp", "Player1.pre"},
    {"select2p.bmp", "Player2.pre"},
    {"select_c.bmp", "Level.pre"},
    {"Pressx.bmp", "check2.bmp"},
    {"loadingt.bmp", "Pressx.bmp", "Bckgrnd1.bmp"},
    {"Pressx.bmp"},
    {"loadingg.bmp", "Pressx.bmp", "Bckgrnd1.bmp"},
    {"loadingv.bmp", "Bckgrnd2.bmp"},
    {"select_b.bmp", "Equip1.pre"},
    {"select2b.bmp", "Equip2.pre"},
    {"options.bmp"},
    {"opt_snd.bmp"},
    {"opt_ctr.bmp"},
    {"load_hor.bmp", "Pressx.bmp", "Bckgrnd1.bmp"},
};

void seed_resources() {
  for (u32 s = 0; s < FILE_SETS; ++s) {
    SFileSet& set = GShellFileSets[s];
    set = SFileSet{};
    for (const char* name : kSets[s]) {
      if (!name) break;
      set.names[set.count++] = synthetic_string(name);
    }
  }
  ShellResources_vtable[0] = {0, 0, 0};
  ShellResources_vtable[1] = {0, 0, synthetic_code_address("ShellResources::~ShellResources")};
  PREManager_vtable[0] = {0, 0, 0};
  PREManager_vtable[1] = {0, 0, synthetic_code_address("PREManager::~PREManager")};
  ShellResources_StaticInit();
}

}  // namespace

GAME_IMAGE_SEED("resources", seed_resources);
