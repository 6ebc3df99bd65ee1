// The level objects' data: the CBaddy, CPlatform, CScriptOnlyBaddy, CCar and CBackground tables,
// whose rows the program binds.
#include "game/engine/object/object.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "tools/game_image/game_image.h"

namespace {

// Fills the virtual tables of the level objects, writing the same layout into each: row 0 empty,
// then one function address per row from row 1. The script-driven classes start from a shared list
// of ten addresses, a mix of CBody's functions and CBaddy's own, and then have single rows
// replaced. The background object starts from CBody's seven rows instead and gets no script rows.
// Each copy has to run before its replacements, since it rewrites every row it covers.
void seed_objects() {
  const u32 rows[10] = {at::CBaddy_Destructor.address,
                        synthetic_code_address("CBaddy::Die"),
                        at::CBody_AI.address,
                        at::CBody_EveryFrame.address,
                        at::CBody_LightingChanged.address,
                        at::CBody_Hit.address,
                        at::CBody_DeleteStuff.address,
                        synthetic_code_address("CBaddy::ExecuteCommand"),
                        synthetic_code_address("CBaddy::SetVariable"),
                        synthetic_code_address("CBaddy::GetVariable")};
  CBaddy_vtable[0] = {0, 0, 0};
  // The list is shifted by one because row 0 stays empty: rows[0], the destructor, lands in row 1,
  // rows[2], AI, in row 3, and rows[9], GetVariable, in row 10.
  for (u32 i = 0; i < 10; ++i) CBaddy_vtable[i + 1] = {0, 0, rows[i]};
  // CPlatform: its own destructor, AI, Hit and script rows.
  CPlatform_vtable[0] = {0, 0, 0};
  for (u32 i = 0; i < 10; ++i) CPlatform_vtable[i + 1] = {0, 0, rows[i]};
  // Rows not replaced here keep the shared entry, so row 2 is still CBaddy::Die and row 7 still
  // CBody_DeleteStuff.
  CPlatform_vtable[1].function = synthetic_code_address("CPlatform::~CPlatform");
  CPlatform_vtable[3].function = synthetic_code_address("CPlatform::AI");
  CPlatform_vtable[6].function = synthetic_code_address("CPlatform::Hit");
  CPlatform_vtable[8].function = synthetic_code_address("CPlatform::ExecuteCommand");
  CPlatform_vtable[9].function = synthetic_code_address("CPlatform::SetVariable");
  CPlatform_vtable[10].function = synthetic_code_address("CPlatform::GetVariable");
  // CScriptOnlyBaddy: its own destructor, AI, ExecuteCommand and SetVariable.
  CScriptOnlyBaddy_vtable[0] = {0, 0, 0};
  for (u32 i = 0; i < 10; ++i) CScriptOnlyBaddy_vtable[i + 1] = {0, 0, rows[i]};
  CScriptOnlyBaddy_vtable[1].function = synthetic_code_address("CScriptOnlyBaddy::~CScriptOnlyBaddy");
  CScriptOnlyBaddy_vtable[3].function = synthetic_code_address("CScriptOnlyBaddy::AI");
  CScriptOnlyBaddy_vtable[8].function = synthetic_code_address("CScriptOnlyBaddy::ExecuteCommand");
  // Row 10 is left alone, so GetVariable remains CBaddy's.
  CScriptOnlyBaddy_vtable[9].function = synthetic_code_address("CScriptOnlyBaddy::SetVariable");
  // CCar: its own destructor, AI and ExecuteCommand.
  CCar_vtable[0] = {0, 0, 0};
  for (u32 i = 0; i < 10; ++i) CCar_vtable[i + 1] = {0, 0, rows[i]};
  CCar_vtable[1].function = synthetic_code_address("CCar::~CCar");
  CCar_vtable[3].function = synthetic_code_address("CCar::AI");
  // SetVariable and GetVariable, rows 9 and 10, stay CBaddy's.
  CCar_vtable[8].function = synthetic_code_address("CCar::ExecuteCommand");
  // CBackground: the CBody rows with its own destructor and AI.
  const u32 body_rows[7] = {at::CBody_Destructor.address,      at::CBody_Die.address,
                            at::CBody_AI.address,              at::CBody_EveryFrame.address,
                            at::CBody_LightingChanged.address, at::CBody_Hit.address,
                            at::CBody_DeleteStuff.address};
  CBackground_vtable[0] = {0, 0, 0};
  // Seven functions fill rows 1 to 7, so nothing is written past row 7 here.
  for (u32 i = 0; i < 7; ++i) CBackground_vtable[i + 1] = {0, 0, body_rows[i]};
  CBackground_vtable[1].function = synthetic_code_address("CBackground::~CBackground");
  CBackground_vtable[3].function = synthetic_code_address("CBackground::AI");
}

}  // namespace

GAME_IMAGE_SEED("objects", seed_objects);
