// Programs of the Linux host (ffmpeg, ln) started from a test. The Windows build runs under
// Wine, where such a program is started as a Unix program and its end is waited for.
#pragma once

#include <string>

// The path as the Unix side sees it ("Z:\work\x" is "/work/x" under Wine; unchanged on Linux).
std::string unix_path(const std::string& path);
// Quoted for /bin/sh with single quotes.
std::string shell_quoted(const std::string& text);
// Runs `script` with /bin/sh -c and returns its exit status (-1 when it could not be started or
// did not finish in time). The script must not hold a double quote.
int run_unix_command(const std::string& script, unsigned timeout_ms = 120000);
