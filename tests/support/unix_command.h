// Programs of the Linux host (ffmpeg, ln) started from a test. The Windows build runs under
// Wine, where such a program is started as a Unix program and its end is waited for.
#pragma once

#include <string>
#include <vector>

// The path as the Unix side sees it ("Z:\work\x" is "/work/x" under Wine; unchanged on Linux).
std::string unix_path(const std::string& path);
// Quoted for /bin/sh with single quotes.
std::string shell_quoted(const std::string& text);
// Runs `script` with /bin/sh -c and returns its exit status (-1 when it could not be started or
// did not finish in time). The script must not hold a double quote.
int run_unix_command(const std::string& script, unsigned timeout_ms = 120000);
// Runs a Unix program with `args` (args[0] its path; arguments that are Windows paths of the
// Unix root are given as Unix paths) and returns its exit status, with what it printed in
// *output. On Linux this is run_program.
int run_unix_program(const std::vector<std::string>& args, std::string* output = nullptr,
                     unsigned timeout_ms = 120000);
