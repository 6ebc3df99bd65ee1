// The sanitizer build's defaults, so that every program and test of it runs the same way
// without options in its environment: the crash handler keeps the faults it serves (the
// sanitizers leave SIGSEGV, SIGBUS, SIGFPE and SIGILL to it), and leaks are judged with the
// build's one suppressions file. Nothing of this is in the normal build.
#if defined(ZEPT_SANITIZED)

extern "C" {
const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:"
         "detect_leaks=1:abort_on_error=0";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __lsan_default_options() { return "suppressions=" ZEPT_LSAN_SUPPRESSIONS; }
}

#endif
