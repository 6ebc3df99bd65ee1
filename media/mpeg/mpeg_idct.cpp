#include "media/mpeg/mpeg_idct.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
struct Premultiplier {
  int m[64];
  Premultiplier() {
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        const double au = u ? std::sqrt(2.0) * std::cos(u * kPi / 16) : 1.0;
        const double av = v ? std::sqrt(2.0) * std::cos(v * kPi / 16) : 1.0;
        m[u * 8 + v] = int(std::lround(32.0 * au * av));
      }
  }
};
const Premultiplier premultiplier;

template <int Step, bool Final>
inline void butterfly(int* x) {
  const int x0 = x[0], x1 = x[Step], x2 = x[2 * Step], x3 = x[3 * Step];
  const int x4 = x[4 * Step], x5 = x[5 * Step], x6 = x[6 * Step], x7 = x[7 * Step];
  if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
    // Only the first input: the butterfly gives it in all eight outputs (most columns of a
    // sparse block).
    const int v = Final ? (x0 + 128) >> 8 : x0;
    for (int i = 0; i < 8; ++i) x[i * Step] = v;
    return;
  }
  const int b1 = x4, b3 = x2 + x6, b4 = x5 - x3, t1 = x1 + x7, t2 = x3 + x5, b6 = x1 - x7, b7 = t1 + t2;
  const int p = ((b6 * 473 - b4 * 196 + 128) >> 8) - b7;
  const int q = p - (((t1 - t2) * 362 + 128) >> 8);
  const int s1 = x0 - b1, s2 = (((x2 - x6) * 362 + 128) >> 8) - b3, s3 = x0 + b1;
  const int y3 = s1 + s2, y4 = s3 + b3, y5 = s1 - s2, y6 = s3 - b3;
  const int y7 = -q - ((b4 * 473 + b6 * 196 + 128) >> 8);
  const int out[8] = {b7 + y4, p + y3, y5 - q, y6 - y7, y6 + y7, q + y5, y3 - p, y4 - b7};
  for (int i = 0; i < 8; ++i) x[i * Step] = Final ? (out[i] + 128) >> 8 : out[i];
}
}  // namespace

const int* const mpeg_premultiplier_table = premultiplier.m;

void mpeg_idct(int block[64]) {
  for (int i = 0; i < 8; ++i) butterfly<8, false>(block + i);
  for (int i = 0; i < 8; ++i) butterfly<1, true>(block + i * 8);
}
