// The game's side of the file module: the load parameter the front end and the level loading set
// (2000 around large loads, 4 otherwise). The file module replacing the CD never reads it; the
// word is kept so that the call does what the game's own did.
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"

namespace {
s32 file_param = 0;
}

void FileIO_SetParam(s32 n) { file_param = n; }
PSX_C(0x8004c740, "FileIO_SetParam(int)", FileIO_SetParam);
