// Load requests: the ring, the loader's step and the region table's names.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_internal.h"
#include "game/engine/texture/texture.h"
#include "game/engine/utils/utils.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

SpoolRequest& current_request() { return SpoolRequests[SpoolReadIndex]; }

// The bytes of each region's file as the file module found it (host state beside the table).
u32 file_sizes[region_count];

s32 first_free_region() {
  for (u32 i = 0; i < region_count; ++i)
    if (!SpoolRegions[i].name[0]) return s32(i);
  return -1;
}

// The name (at most 9 characters) into a region record; the NUL only when it fits.
void set_region_name(SpoolRegion& r, const char* name, u32 length) {
  if (length > region_name_size) length = region_name_size;
  std::memset(r.name, 0, region_name_size);
  std::memcpy(r.name, name, length);
}

// The request's file name as a C string (the 13 bytes need not end in a NUL).
void request_file_name(const SpoolRequest& q, char (&out)[sizeof(q.file_name) + 1]) {
  std::memcpy(out, q.file_name, sizeof(q.file_name));
  out[sizeof(q.file_name)] = 0;
}

// Chooses the environment slot of a request being opened and the region that takes it.
bool open_environment(SpoolRequest& q, const char* file_name) {
  s32 slot;
  if (EnvRegion[0] == -1) {
    slot = 0;
  } else if (EnvRegion[1] == -1) {
    slot = 1;
  } else {
    slot = EnvReplaceSlot == 1 ? 1 : 0;
    s32 old = EnvRegion[slot];
    ClearRegion(old, 0, 0);
    q.region = u8(old);
  }
  // Another request may have named the region this one was given while it waited.
  if (SpoolRegions[q.region].name[0]) {
    s32 free = first_free_region();
    if (free < 0) {
      log_line("spool: no free region for %s; the environment is not loaded", file_name);
      return false;
    }
    q.region = u8(free);
  }
  EnvRegion[slot] = q.region;
  const char* dot = std::strchr(file_name, '.');
  set_region_name(SpoolRegions[q.region], file_name, dot ? u32(dot - file_name) : u32(std::strlen(file_name)));
  return true;
}

void finish_request() {
  current_request().in_use = 0;
  SpoolState = spool_idle;
  SpoolReadIndex = (SpoolReadIndex + 1) % s32(request_count);
}

}  // namespace

void spool_note_file_size(s32 region, u32 bytes) {
  if (spool_region(region)) file_sizes[region] = bytes;
}
u32 spool_noted_file_size(s32 region) { return spool_region(region) ? file_sizes[region] : 0; }

void Spool_Init() {
  for (u32& bytes : file_sizes) bytes = 0;
  for (SpoolRequest& q : SpoolRequests) q.in_use = 0;
  SpoolReadIndex = 0;
  SpoolWriteIndex = 0;
  SpoolState = spool_idle;
  for (SpoolRegion& r : SpoolRegions) {
    std::memset(r.name, 0, region_name_size);
    r.processed = 0;
    r.permanent = 0;
    r.models = r.data = r.anim_table = r.hierarchy = r.hooks = 0;
    r.wibble_list = r.pulse_list = 0;
    r.texture_data = 0;
    r.keep = 0;
  }
  for (u32& head : TextureBuckets) head = 0;
  AnimPacketList = 0;
  EnvRegion[0] = EnvRegion[1] = -1;
  WorldItemList = 0;
  EnvReplaceSlot = 0;
}

void LoadNameExt(const char* name, const char* extension) {
  SpoolRequest& q = SpoolRequests[SpoolWriteIndex];
  std::memset(q.file_name, 0, sizeof(q.file_name));
  u32 n = 0;
  for (const char* s = name; *s && n < sizeof(q.file_name); ++s) q.file_name[n++] = *s;
  for (const char* s = extension; *s && n < sizeof(q.file_name); ++s) q.file_name[n++] = *s;
}

// Region names are compared within their 9 bytes: a 9-character name has no NUL there.
s32 Spool_FindRegion(const char* name) {
  for (u32 i = 0; i < region_count; ++i)
    if (SpoolRegions[i].name[0] && Utils_CompareStrings(SpoolRegions[i].name, name, region_name_size)) return s32(i);
  return -1;
}

s32 Spool_PSX(const char* name, s32 type, s32 keep) {
  if (s32 loaded = Spool_FindRegion(name); loaded >= 0) return loaded;
  u32 length = u32(std::strlen(name));
  for (const SpoolRequest& q : SpoolRequests) {
    if (!q.in_use || length >= sizeof(q.file_name)) continue;
    if (std::strncmp(q.file_name, name, length) == 0 && q.file_name[length] == '.') return q.region;
  }
  // The ring holds 20 requests: a full one is served before another is queued.
  if (SpoolRequests[SpoolWriteIndex].in_use) Spool_Sync();
  s32 region = first_free_region();
  if (region < 0) {
    log_line("spool: all %u regions are taken; %s is not loaded", region_count, name);
    return -1;
  }
  if (type == spool_type_region || type == spool_type_raw) set_region_name(SpoolRegions[region], name, length);
  LoadNameExt(name, ".psx");
  SpoolRequest& q = SpoolRequests[SpoolWriteIndex];
  q.type = type == spool_type_raw ? spool_type_raw : type ? spool_type_environment : spool_type_region;
  q.region = u8(region);
  q.in_use = 1;
  q.keep = u8(keep);
  SpoolWriteIndex = (SpoolWriteIndex + 1) % s32(request_count);
  return region;
}

void Spool_Continue() {
  SpoolRequest& q = current_request();
  if (!q.in_use) return;
  if (SpoolState == spool_idle) {
    char file_name[sizeof(q.file_name) + 1];
    request_file_name(q, file_name);
    s32 size = at::FileIO_Open(file_name);
    if (q.type == spool_type_environment && !open_environment(q, file_name)) {
      finish_request();
      return;
    }
    SpoolRegion& r = SpoolRegions[q.region];
    spool_note_file_size(q.region, fileio_opened_size());
    HeapFileScope scope(file_name);  // an exhausted heap names the file
    void* data = at::Mem_NewX(u32(size), 1, 1);
    r.data = psx_addr(data);
    at::FileIO_Load(data);
    r.keep = q.keep;
    SpoolState = spool_loading;
  } else if (SpoolState == spool_loading) {
    if (FileIO_LoadState == 0) SpoolState = spool_loaded;
  } else {
    if (q.type == spool_type_region) {
      ProcessNewPSX(q.region);
    } else if (q.type == spool_type_environment) {
      ProcessNewPSX(q.region);
      AttachNewEnviro(q.region);
      s32 slot = Spool_GetEnvIndex(q.region);
      if (slot >= 0) EnvModelChecksums[slot] = psx_addr(Spool_SkipPackets(psx_ptr<u8>(SpoolRegions[q.region].data)));
    }
    finish_request();
  }
}

s32 Spool_Busy() { return FileIO_LoadState != 0 || current_request().in_use; }

void Spool_Sync() {
  while (Spool_Busy()) {
    Spool_Continue();
    at::FileIO_Continue();
  }
}

