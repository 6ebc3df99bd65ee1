// The trigger tests' class of objects: the CBody rows, with Die and Hit recorded.
#include "tests/game/play/trigger/trigger_world.h"

namespace trigger_test {

// The test class's table: the CBody rows, with Die and Hit recorded.
PSX_OWN_VROW("TestBaddy", 1, at::CSuper_Destructor.address);
PSX_OWN_VSLOT("TestBaddy", 2, "TestBaddy::Die", TestBaddy_Die);
PSX_OWN_VROW("TestBaddy", 3, at::CBody_AI.address);
PSX_OWN_VROW("TestBaddy", 4, at::CBody_EveryFrame.address);
PSX_OWN_VROW("TestBaddy", 5, at::CBody_LightingChanged.address);
PSX_OWN_VSLOT("TestBaddy", 6, "TestBaddy::Hit", TestBaddy_Hit);
PSX_OWN_VROW("TestBaddy", 7, at::CBody_DeleteStuff.address);


}  // namespace trigger_test
