// The tables of the game's executable whose words the game follows as pointers (names, file
// names, texts, work blocks). Each module registers a walk of its own tables that reads them as
// its code does (EXE_TABLE_CHECK); placing the executable runs every walk, so that a damaged
// executable is refused, naming the table and the word, before the game follows a pointer of it
// outside RAM. Code addresses (virtual tables) are not walked: a call of one that nothing binds
// is reported as a missing function.
#pragma once

#include "runtime/core/types.h"

class ExeTableWalk {
 public:
  // The word at `at` holds 0 or the address of a NUL-terminated text that ends inside RAM.
  void text(u32 at);
  // The word at `at` holds the address of `bytes` bytes inside RAM (a work block the game writes).
  void block(u32 at, u32 bytes);

  // What the first bad word was (empty while none was found).
  const char* problem() const { return problem_; }
  void begin(const char* table) { table_ = table; }

 private:
  void bad(u32 at, u32 value, const char* what);
  const char* table_ = "";
  char problem_[160] = {};
};

using ExeTableCheck = void (*)(ExeTableWalk&);
struct ExeTableRegistrar {
  ExeTableRegistrar(const char* table, ExeTableCheck check);
};
// Registers a walk of a module's table: EXE_TABLE_CHECK("file-set table", walk_file_sets);
#define EXE_TABLE_CHECK(table, fn) static const ::ExeTableRegistrar ZEPT_UNIQUE(exe_table_)(table, fn)

// Runs every registered walk over the executable in PS1 memory, against RAM up to psx_ram_end;
// null when every word is sound, else what is wrong ("has a damaged file-set table: the word at
// 800be480 holds 7fffffff, outside RAM").
const char* exe_tables_problem();
// The names of the registered tables, in registration order (for tests).
u32 exe_table_count();
const char* exe_table_name(u32 index);
