// What the selection screens share about their files.
#include <cstring>

#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select.h"
#include "media/fileio/file_module.h"

// Frees the pack through its started entry in the current file set; only when no such entry
// matches does the pack manager unload it directly.
void select_unload_pack(const char* name) {
  const s32 count = GShellResources.count;
  for (s32 i = 0; i < count && i < s32(FILE_SET_NAMES); ++i) {
    if (std::strcmp(GShellResources.files[i].name, name) || !GShellResources.files[i].started) continue;
    ShellResources_FreeFile(&GShellResources, i);  // unloads the pack
    // Freeing entry 2 lowers a next of 5 to 2, but leaves 1 alone.
    if (GShellResources.next > i) GShellResources.next = i;
    if (GShellFileSetState == 2) GShellFileSetState = 1;
    return;
  }
  PREManager_unloadPRE(psx_ptr<PREManager>(GPREManager), name);
}
