// Stand-ins for the gameplay classes that the top level creates: objects from the game heap as
// CItem::operator new gives them, skaters and cameras that join their lists.
#pragma once

#include <cstring>

#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/skater/skater.h"
#include "tests/game/engine/engine_test.h"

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
