// What the script engine's files share: the token reader and its substitute stream.
#pragma once

#include "game/play/script/script.h"

namespace script {

// The next token at the script position, which moves past it; a position outside the loaded
// trigger file stops the script and reads the end token.
u16 next_token(CBaddy* self);
// The token at the script position without moving; the end token outside the file (no stop).
u16 peek_token(const CBaddy* self);
// Whether [address, address + size) lies in the loaded trigger file.
bool in_file(u32 address, u32 size);

// While the add and subtract commands hand SetVariable its arguments and the new value, reads
// come from these tokens (and 0 behind them) instead of the script.
void substitute(const u16* tokens, u32 count);
void end_substitute();
bool substituting();

// Reports once per node and reason.
void report(const CBaddy* self, const char* what);

}  // namespace script
