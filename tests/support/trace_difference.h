// Where two state traces part, for the failure message of a test that compares a made trace
// with a kept one. A trace is lines of "LABEL field=value field=value ..." (a step or tick label
// first).
#pragma once

#include <sstream>
#include <string>

// "" when the traces are the same; else the line's label and the first field that differs
// ("step 12 field pos: kept pos=1,2,3, made pos=1,2,4"), or the line where one trace ends.
inline std::string trace_difference(const std::string& kept, const std::string& made) {
  std::istringstream a(kept), b(made);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "";
    if (ga != gb) return "line " + std::to_string(n) + ": one trace ends";
    if (la == lb) continue;
    std::istringstream fa(la), fb(lb);
    std::string wa, wb, step;
    fa >> step;
    fb >> wb;
    while (fa >> wa && fb >> wb)
      if (wa != wb) return "step " + step + " field " + wa.substr(0, wa.find('=')) + ": kept " + wa + ", made " + wb;
    return "step " + step + ": " + la + " / " + lb;
  }
}
