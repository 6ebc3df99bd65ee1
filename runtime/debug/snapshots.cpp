#include "runtime/debug/snapshots.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/core/env.h"
#include "runtime/debug/jump_patch.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/host_startup.h"

ZEPT_HOOK_DEFINE(snap_save_gte, gte_snapshot);

struct SnapHook {
  u32 address;
  void* native;  // what the address's jump reached before it was hooked
  s32 left;      // snapshots still to write
  s32 every;     // a snapshot at every n-th call
  s32 calls;
  s32 written;
};

namespace {

SnapHook hooks[SNAP_HOOKS_MAX];
int hook_count = 0;
u8* page = nullptr;
char snap_folder[HOST_PATH_MAX];

constexpr u32 kScratchpadBytes = 1024;
constexpr u32 kGteMax = 1024;

SnapHook* find_hook(u32 address) {
  for (int i = 0; i < hook_count; ++i)
    if (hooks[i].address == address) return &hooks[i];
  return nullptr;
}

// mov eax, address; jmp snap_trampoline_entry
void write_trampoline(u8* t, u32 address, void* entry) {
  std::memset(t, TRAMPOLINE_FILL, TRAMPOLINE_SIZE);
  t[0] = 0xB8;
  std::memcpy(t + 1, &address, 4);
  write_jump(t + 5, entry);
}

// A decimal number after a ':' of an item, else the default.
int item_number(const char*& p, const char* end, int fallback) {
  if (p >= end || *p != ':') return fallback;
  char* stop;
  long n = std::strtol(p + 1, &stop, 10);
  if (stop == p + 1) {
    p = p + 1;
    return fallback;
  }
  p = stop;
  return static_cast<int>(n);
}

bool write_all(std::FILE* f, const void* data, u32 size) { return size == 0 || std::fwrite(data, 1, size, f) == size; }

// The stack as the machine holds it, byte by byte, the guard areas that AddressSanitizer puts
// between variables included (a plain copy or write of them is an error in that build).
__attribute__((no_sanitize("address"))) void copy_stack(u8* out, u32 from, u32 length) {
  const volatile u8* in = psx_ptr<const volatile u8>(from);
  for (u32 i = 0; i < length; ++i) out[i] = in[i];
}

}  // namespace

// The entry of every hooked call, with the PS1 address in eax and the caller's return address
// and argument words on the stack: snap_hook_call gives the function to run, which is called
// with a copy of the first 12 words. Afterwards the caller's stack is left as that function
// left it: a function that returns a record by value through a hidden pointer may pop the
// pointer itself (i386 System V), and then this entry pops it too.
extern "C" void snap_trampoline_entry();
#if defined(_WIN32)
#define ZEPT_ASM_SYMBOL(name) "_" #name
#else
#define ZEPT_ASM_SYMBOL(name) #name
#endif
asm(".text\n"
    ".globl " ZEPT_ASM_SYMBOL(snap_trampoline_entry) "\n"
    ZEPT_ASM_SYMBOL(snap_trampoline_entry) ":\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  subl $8, %esp\n"              // -4: the function to run, -8: esp at its call
    "  andl $-16, %esp\n"
    "  subl $8, %esp\n"
    "  leal 8(%ebp), %ecx\n"
    "  pushl %ecx\n"                 // the argument words
    "  pushl %eax\n"                 // the PS1 address
    "  call " ZEPT_ASM_SYMBOL(snap_hook_call) "\n"
    "  addl $16, %esp\n"
    "  movl %eax, -4(%ebp)\n"
    "  subl $48, %esp\n"
    "  movl $11, %ecx\n"
    "1:\n"
    "  movl 8(%ebp,%ecx,4), %edx\n"
    "  movl %edx, (%esp,%ecx,4)\n"
    "  decl %ecx\n"
    "  jns 1b\n"
    "  movl %esp, -8(%ebp)\n"
    "  call *-4(%ebp)\n"
    "  movl %esp, %ecx\n"            // how many bytes the function popped
    "  subl -8(%ebp), %ecx\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  testl %ecx, %ecx\n"
    "  jnz 2f\n"
    "  ret\n"
    "2:\n"
    "  ret $4\n");

extern "C" void* snap_hook_call(u32 address, const u32* args) {
  SnapHook* hook = find_hook(address);
  if (!hook) fatal_error("ZEPT_SNAP: no hook for %08x", address);
  if (hook->left > 0) {
    s32 before = hook->calls++;
    if (before % hook->every == 0) {
      snap_write(*hook, args);
      ++hook->written;
      --hook->left;
    }
  }
  return hook->native;
}

void snap_write(SnapHook& hook, const u32* args) {
  SnapHeader header{};
  std::memcpy(header.magic, "ZSNP", 4);
  header.version = 2;
  header.address = hook.address;
  header.argument_words = SNAP_ARGUMENT_WORDS;
  header.ram_size = psx_ram_end - PSX_KSEG0;
  static u8 gte[kGteMax];
  header.gte_size = zept_call(snap_save_gte, static_cast<void*>(gte), kGteMax);
  header.sp = mips_regs.r[MipsRegisters::sp];
  header.gp = mips_regs.r[MipsRegisters::gp];
  // The caller's words as they are, however many it passed.
  copy_stack(reinterpret_cast<u8*>(header.arguments), psx_addr(args), sizeof header.arguments);

  // The native stack from a page below the arguments up to the top of the thread's stack.
  const u32 args_address = psx_addr(args);
  u32 base = (args_address & ~0xFFFu) - 4096;
  while (base < args_address && !memory_readable(base, 1)) base += 4096;
  const u32 top = host_stack_top();
  u32 length = top > base ? top - base : 0;
  if (length > SNAP_STACK_MAX) length = SNAP_STACK_MAX;
  if (!memory_readable(base, length)) length = 0;

  char path[HOST_PATH_MAX + 32], temp[HOST_PATH_MAX + 40];
  std::snprintf(path, sizeof path, "%s%c%08x_%d.snp", snap_folder, HOST_SEP, hook.address, hook.written);
  std::snprintf(temp, sizeof temp, "%s.tmp", path);
  std::FILE* f = std::fopen(temp, "wb");
  if (!f) {
    log_line("ZEPT_SNAP: cannot write %s", path);
    return;
  }
  bool ok = write_all(f, &header, sizeof header);
  ok = ok && write_all(f, psx_ptr(PSX_KSEG0), header.ram_size);
  ok = ok && write_all(f, psx_ptr(PSX_SCRATCHPAD), kScratchpadBytes);
  ok = ok && write_all(f, gte, header.gte_size);
  ok = ok && write_all(f, &base, 4) && write_all(f, &length, 4);
  static u8 stack_copy[SNAP_STACK_MAX];
  copy_stack(stack_copy, base, length);
  ok = ok && write_all(f, stack_copy, length);
  ok = ok && file_sync(f);
  ok = std::fclose(f) == 0 && ok;
  ok = ok && file_replace(temp, path);
  if (!ok) {
    file_delete(temp);
    log_line("ZEPT_SNAP: cannot write %s", path);
    return;
  }
  log_line("ZEPT_SNAP: %s", path);
}

int snap_install(const char* list, const char* folder) {
  int n = std::snprintf(snap_folder, sizeof snap_folder, "%s", folder);
  if (n < 0 || n >= static_cast<int>(sizeof snap_folder) - 16) {
    log_line("ZEPT_SNAP: the folder's path is too long: %s", folder);
    return hook_count;
  }
  make_directories(snap_folder);
  if (!page && !(page = static_cast<u8*>(alloc_executable(4096)))) {
    log_line("ZEPT_SNAP: no executable memory for the hooks");
    return hook_count;
  }
  for (const char* p = list; p && *p;) {
    const char* comma = std::strchr(p, ',');
    const char* end = comma ? comma : p + std::strlen(p);
    char* stop;
    const u32 address = static_cast<u32>(std::strtoul(p, &stop, 16));
    if (stop != p && stop <= end) {
      const char* q = stop;
      int snapshots = item_number(q, end, 4);
      int every = item_number(q, end, 1);
      if (every < 1) every = 1;
      if (!bindings_find(address)) {
        log_line("ZEPT_SNAP: %08x is not a function", address);
      } else if (hook_count == SNAP_HOOKS_MAX) {
        log_line("ZEPT_SNAP: at most %d functions are hooked; %08x is not", SNAP_HOOKS_MAX, address);
      } else if (!find_hook(address)) {
        u8* jump = psx_ptr<u8>(address);
        void* before = jump_target(jump);
        if (!before) before = bindings_find(address);
        u8* trampoline = page + TRAMPOLINE_SIZE * hook_count;
        hooks[hook_count++] = {address, before, snapshots, every, 0, 0};
        write_trampoline(trampoline, address, reinterpret_cast<void*>(&snap_trampoline_entry));
        write_jump(jump, trampoline);
        host_flush_icache(address, 5);
      }
    }
    p = comma ? comma + 1 : nullptr;
  }
  log_line("ZEPT_SNAP: %d functions hooked, snapshots to %s", hook_count, snap_folder);
  return hook_count;
}

void snap_init() {
  const char* list = env_value("ZEPT_SNAP");
  if (!list) return;
  const char* folder = env_value("ZEPT_SNAPDIR");
  snap_install(list, folder ? folder : "snaps");
}
ZEPT_FILL_HOOK(startup_install_snapshots, snap_init);

void snap_remove() {
  for (int i = 0; i < hook_count; ++i) write_jump(psx_ptr<u8>(hooks[i].address), hooks[i].native);
  hook_count = 0;
}
