// Stand-ins for the gameplay classes that the top level creates: objects from the game heap as
// CItem::operator new gives them, skaters and cameras that join their lists.
#pragma once

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/skater/skater.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "media/fileio/file_module.h"
#include "tests/game/engine/engine_test.h"
#include "tools/make_fnt/fnt_writer.h"

inline void* test_object_new(u32 size) {
  void* p = Mem_NewX(size, 0, 1);
  std::memset(p, 0, size);
  return p;
}

inline void test_attach(CBody* body, CBody** list) {
  body->next = psx_addr(*list);
  body->prev = nullptr;
  if (*list) (*list)->prev = body;
  *list = body;
}
inline void test_rindo(CRindo* s) { test_attach(s, &SkaterList); }
inline void test_camera(CCamera* c, CBody* followed, u16) {
  c->followed = followed;
  test_attach(c, &CameraList);
}

// Skaters and cameras that the top level can create.
inline void use_test_objects() {
  psx_test_redirect(at::CItem_New.address, &test_object_new);
  psx_test_redirect(at::CRindo_CRindo.address, &test_rindo);
  psx_test_redirect(at::CCamera_CCamera.address, &test_camera);
}

// The file module's reads served from memory, through its PS1 bindings: the synthetic game's
// fonts (there is no Data folder here), and the names the game asked for, in order.
struct TestFiles {
  static inline std::vector<std::string> opened;
  static inline std::string bytes;
  static int open(const char* name) {
    opened.push_back(name);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bytes = fnt_game_font(upper);
    fileio_set_opened_size(u32(bytes.size()));
    return static_cast<int>(bytes.size());
  }
  static int load(void* to) {
    std::memcpy(to, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
  }
  static void sync() {}
};
// Video memory's packer and palettes are laid out for the fonts.
inline void serve_test_fonts() {
  Pack_Init();
  Pal_Init();
  TestFiles::opened.clear();
  psx_test_redirect(at::FileIO_Open.address, &TestFiles::open);
  psx_test_redirect(at::FileIO_Load.address, &TestFiles::load);
  psx_test_redirect(at::FileIO_Sync.address, &TestFiles::sync);
}
