// The shell's file sets: the files a screen needs, loaded one at a time in the background,
// kept when the next set shares them and handed over to the screen that takes them.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/log/log.h"
#include "runtime/startup/exe_tables.h"

namespace {

// Keeps one set of files loaded for the current screen, in the single ShellResources object.
// Starting a set carries over the files it shares with the old one and queues the rest;
// Shell_ContinueLoading then begins one load at a time as frames pass, while Shell_SetupScreen
// blocks until the set is done. Each record's started flag says whether the set owns something to
// free. A screen takes a plain file out of the set by name and owns it from then on.
constexpr char kUnused[] = "URB";

void set_name(SShellFile& f, const char* name) {
  std::memset(f.name, 0, sizeof f.name);
  std::strncpy(f.name, name, sizeof f.name - 1);
}

void clear_record(SShellFile& f) {
  f.data = nullptr;
  set_name(f, kUnused);
  f.region = -1;
  f.kind = SHELL_FILE_PLAIN;
  f.size = 0;
  f.started = 0;
}

// Region files load through the spooler and the other kinds through the file module, so the kind
// of the latest load decides which one to wait for.
void wait_for_load(const ShellResources* self) {
  if (self->loading == SHELL_FILE_REGION)
    Spool_Sync();
  else
    at::FileIO_Sync();
}

const char* name_at(u32 address) { return address ? psx_ptr<const char>(address) : ""; }

// The kind a file's name gives: "_fe" or "_f" (either case) ends a region file, ".pre" (either
// case) a pack.
s32 kind_of(const char* name) {
  // Only the first underscore counts, and the suffix must end the name: "abc_fe" is a region file,
  // but "a_b_fe" is not, because "b_fe" is what gets compared.
  if (const char* u = std::strchr(name, '_')) {
    const char* t = u + 1;
    if (!std::strcmp(t, "fe") || !std::strcmp(t, "FE") || !std::strcmp(t, "f") || !std::strcmp(t, "F"))
      return SHELL_FILE_REGION;
  }
  if (const char* d = std::strchr(name, '.')) {
    if (!std::strcmp(d + 1, "pre") || !std::strcmp(d + 1, "PRE")) return SHELL_FILE_PACK;
  }
  return SHELL_FILE_PLAIN;
}

s32 clamp_count(s32 count) {
  if (count >= 0 && count <= s32(FILE_SET_NAMES)) return count;
  log_line("frontend: a file set of %d names; keeping the first %u", count, FILE_SET_NAMES);
  return count < 0 ? 0 : s32(FILE_SET_NAMES);
}

}  // namespace

ShellResources* ShellResources_ShellResources(ShellResources* self) {
  self->vtable = ShellResources_vtable_addr;
  self->loading = SHELL_FILE_PLAIN;
  self->count = 0;
  self->next = 0;
  for (SShellFile& f : self->files) clear_record(f);
  return self;
}

void ShellResources_StaticInit() { ShellResources_ShellResources(&GShellResources); }
PSX_STATIC_INIT(ShellResources_StaticInit);

void ShellResources_Destructor(ShellResources* self, s32 flags) {
  ShellResources_FreeAll(self);
  // The files are freed first; the object then drops to its base class table, and bit 0 of the
  // flags also releases its memory.
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a2130, 1, "ShellResources::~ShellResources", ShellResources_Destructor);

// Keeps started files that the new names share, packed to the front, and frees the others. With A,
// B, C loaded and C, D, A wanted, A stays at 0, B is freed, C moves to 1 and D is queued at 2. The
// order of the new names is therefore not preserved. The wait comes first because a load in
// progress may be writing into a block that is about to be freed.
void ShellResources_StartSet(ShellResources* self, const u32* names, s32 count) {
  wait_for_load(self);
  count = clamp_count(count);
  bool present[FILE_SET_NAMES] = {};
  s32 kept = 0;
  const s32 old = clamp_count(self->count);
  for (s32 i = 0; i < old; ++i) {
    SShellFile& f = self->files[i];
    s32 match = -1;
    // A name already matched is skipped, so a name listed twice needs two records.
    for (s32 n = 0; n < count && match < 0; ++n)
      if (!present[n] && !std::strcmp(f.name, name_at(names[n]))) match = n;
    if (match >= 0 && f.started) {
      present[match] = true;
      // kept never exceeds i, so the copy overwrites only a record already moved or freed.
      if (kept != i) self->files[kept] = f;
      ++kept;
    } else {
      ShellResources_FreeFile(self, i);
    }
  }
  // Records past the kept ones may be stale copies of moved files; clearing them stops two records
  // from owning the same block.
  for (s32 i = kept; i < s32(FILE_SET_NAMES); ++i) clear_record(self->files[i]);
  for (s32 n = 0; n < count; ++n) {
    if (present[n]) continue;
    set_name(self->files[kept], name_at(names[n]));
    ++kept;
  }
  self->count = kept;
  // Restarting at 0 is harmless, since LoadFile steps over records already started.
  self->next = 0;
  self->loading = SHELL_FILE_PLAIN;
  at::FileIO_SetParam(4);
}

void ShellResources_LoadFile(ShellResources* self) {
  wait_for_load(self);
  const s32 count = clamp_count(self->count);
  while (self->next < count && self->files[self->next].started) ++self->next;
  if (self->next >= count) return;
  SShellFile& f = self->files[self->next];
  // A file that cannot be had stays unstarted; the set moves on (the next set tries it again).
  ++self->next;
  f.kind = kind_of(f.name);
  // Recorded before the load begins, so that the next wait_for_load picks the right module.
  self->loading = f.kind;
  f.data = nullptr;
  f.size = 0;
  f.region = -1;
  if (f.kind == SHELL_FILE_REGION) {
    f.region = Spool_PSX(f.name, 2, 1);
  } else if (f.kind == SHELL_FILE_PACK) {
    if (!PREManager_spoolPRE(psx_ptr<PREManager>(GPREManager), f.name)) return;
  } else {
    const s32 size = at::FileIO_Open(f.name);
    if (size < 1) {
      psx::printf("\nFile %s not found", f.name);
      return;
    }
    f.data = static_cast<u8*>(at::Mem_NewX(u32(size), 1, 1));
    if (!f.data) {
      psx::printf("\nNot enough memory to load %s", f.name);
      return;
    }
    at::FileIO_Load(f.data);
    f.size = size;
  }
  // Reached only when a load was begun; the early returns leave the flag at 0, so FreeFile has
  // nothing to release for them.
  f.started = 1;
}

void ShellResources_Continue(ShellResources* self) {
  at::FileIO_Continue();
  if (self->loading == SHELL_FILE_REGION) Spool_Continue();
  // The next file is begun only when the file module is idle, which keeps this call from blocking
  // in LoadFile's wait on a file read.
  if (self->next < self->count && FileIO_LoadState == 0) ShellResources_LoadFile(self);
}

// Each LoadFile waits for the load before it, so the files go through one by one; the last one
// needs the wait after the loop.
void ShellResources_Finish(ShellResources* self) {
  while (self->next < clamp_count(self->count)) ShellResources_LoadFile(self);
  wait_for_load(self);
}

// True as soon as the last load has begun, or at once for an empty set; the data may still be
// arriving, so Finish is what guarantees it.
s32 ShellResources_AllLoaded(ShellResources* self) { return self->count == self->next; }

void ShellResources_FreeAll(ShellResources* self) {
  wait_for_load(self);
  const s32 count = clamp_count(self->count);
  for (s32 i = 0; i < count; ++i) ShellResources_FreeFile(self, i);
  self->next = 0;
}

void ShellResources_FreeFile(ShellResources* self, s32 i) {
  if (i < 0 || i >= s32(FILE_SET_NAMES)) return;
  SShellFile& f = self->files[i];
  if (!f.started) return;
  if (f.kind == SHELL_FILE_PLAIN) {
    at::Mem_Delete(f.data);
    f.data = nullptr;
  } else if (f.kind == SHELL_FILE_PACK) {
    PREManager_unloadPRE(psx_ptr<PREManager>(GPREManager), f.name);
  } else {
    // A region is released through its handle and its name, and the spooler is then waited for
    // before the handle is dropped.
    ProcessNewPSX(f.region);
    Spool_ClearPSX(f.name);
    Spool_Sync();
    f.region = -1;
  }
  f.started = 0;
}

// Hands the block to the caller, who must free it. Clearing started means FreeFile leaves it alone
// and a later set loads the file again. Nothing here waits, so the load must have finished, as it
// has after Shell_SetupScreen. The result is null for a name outside the set or a file that did
// not load.
void* ShellResources_Take(ShellResources* self, const char* name) {
  const s32 count = clamp_count(self->count);
  for (s32 i = 0; i < count; ++i) {
    SShellFile& f = self->files[i];
    if (std::strcmp(f.name, name) != 0) continue;
    void* data = f.data;
    f.data = nullptr;
    f.started = 0;
    return data;
  }
  return nullptr;
}

// Moves each plain file to the top of the heap and then back, so that the second pass places the
// blocks anew after the first has vacated their old places. Loads must be finished, and pointers
// to the data must be fetched afterwards, because both passes change them.
void ShellResources_Compact(ShellResources* self) {
  const s32 count = clamp_count(self->count);
  auto move = [&](bool to_top) {
    for (s32 i = 0; i < count; ++i) {
      SShellFile& f = self->files[i];
      if (!f.started || f.kind != SHELL_FILE_PLAIN || !f.data) continue;
      u8* block = static_cast<u8*>(to_top ? at::Mem_NewTop(u32(f.size)) : at::Mem_NewX(u32(f.size), 1, 1));
      at::Mem_Copy(block, f.data, f.size);
      at::Mem_Delete(f.data);
      f.data = block;
    }
  };
  move(true);
  move(false);
}

// ---- the shell's calls ------------------------------------------------------------------------

void Shell_StartFileSet(s32 set) {
  GShellFileSet = set;
  if (set < 0 || set >= s32(FILE_SETS)) {
    log_line("frontend: there is no file set %d; starting an empty set", set);
    ShellResources_StartSet(&GShellResources, nullptr, 0);
    return;
  }
  const SFileSet& s = GShellFileSets[set];
  ShellResources_StartSet(&GShellResources, s.names, s32(s.count));
}

void Shell_ContinueLoading() {
  GShellFileSetState = 1;
  ShellResources_Continue(&GShellResources);
  if (ShellResources_AllLoaded(&GShellResources)) GShellFileSetState = 2;
}

void Shell_SetupScreen(s32 set) {
  if (set != GShellFileSet) Shell_StartFileSet(set);
  // The screen is blanked only when loading is still incomplete; otherwise the old picture stays
  // up.
  if (GShellFileSetState != 2) {
    if (GShellDisplayOn) {
      at::Screen_ClearScreen();
    } else {
      const RECT screen{0, 0, 512, 240};
      at::ClearImage(&screen, 0, 0, 0);
    }
  }
  ShellResources_Finish(&GShellResources);
  GShellFileSetState = 2;
}

void Shell_FreeFileSet() {
  if (GShellFileSetState != 0) ShellResources_FreeAll(&GShellResources);
  GShellFileSetState = 0;
}

// Forgets the set number and state but frees nothing; Shell_FreeFileSet does the freeing.
void Shell_ResetFileSetState() {
  GShellFileSet = 0;
  GShellFileSetState = 0;
}

void* Shell_TakeFile(const char* name) { return ShellResources_Take(&GShellResources, name); }

void Shell_CompactFiles() { ShellResources_Compact(&GShellResources); }

namespace {
void walk_file_sets(ExeTableWalk& walk) {
  for (u32 s = 0; s < FILE_SETS; ++s) {
    const u32 at = GShellFileSets_addr + s * sizeof(SFileSet);
    const s32 count = psx_ref<s32>(at + offsetof(SFileSet, count));
    // A count outside 0 to 32 cannot be relied on, so all 32 name slots are walked instead.
    const u32 names = count >= 0 && count <= s32(FILE_SET_NAMES) ? u32(count) : FILE_SET_NAMES;
    for (u32 i = 0; i < names; ++i) walk.text(at + offsetof(SFileSet, names) + 4 * i);
  }
}
}  // namespace
EXE_TABLE_CHECK("file-set table", walk_file_sets);
