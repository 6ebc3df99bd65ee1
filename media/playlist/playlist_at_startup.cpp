// Start-up's data preparation writes the default playlist through this hook.
#include "media/playlist/playlist.h"

ZEPT_FILL_HOOK(data_write_playlist, write_playlist);
