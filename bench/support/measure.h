// Figures that measure rather than sample: every figure is the median of several runs, printed
// with its spread; a ratio against a peer (ffmpeg) comes from runs of the two sides taken in
// turn, each at least a second of processor time, so that a change in the machine's load
// reaches both sides alike; work files live in a folder of the bench's own, removed at the end.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/support/thread_time.h"

// The median of a set of runs, its lowest and highest, and the bounds that hold the true median
// with at least 95% confidence (the runs ranked k + 1 from either end, for the largest k that
// keeps 1 - 2 P(binomial(n, 1/2) <= k) at 0.95 or more; with fewer than 6 runs, the lowest and
// highest).
struct BenchSpread {
  double median = 0, low = 0, high = 0;
  double median_low = 0, median_high = 0;
  int runs = 0;
};

inline BenchSpread bench_spread(std::vector<double> values) {
  BenchSpread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.low = values.front();
  s.high = values.back();
  s.runs = static_cast<int>(n);
  size_t k = 0;
  double tail = std::ldexp(1.0, -static_cast<int>(n));  // P(binomial(n, 1/2) <= k), from k = 0
  double term = tail;
  for (size_t j = 1; 2 * j < n; ++j) {
    term *= static_cast<double>(n - j + 1) / static_cast<double>(j);
    if (2 * (tail + term) > 0.05) break;
    tail += term;
    k = j;
  }
  s.median_low = values[k];
  s.median_high = values[n - 1 - k];
  return s;
}

// How far the bounds of the median reach from it, as a share of it (0.05: +-5%).
inline double bench_median_spread(const BenchSpread& s) {
  if (s.median <= 0) return 0;
  return std::max(s.median - s.median_low, s.median_high - s.median) / s.median;
}

// A ratio against a peer and its verdict: "1.234x (median of 9 rounds, within 1.210-1.262:
// +-2.3%; all 1.100-1.300); goal: at least 1.1x: met". The verdict is the median's.
inline std::string bench_ratio_verdict(const BenchSpread& s, double goal) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%.3fx (median of %d rounds, within %.3f-%.3f: +-%.1f%%; all %.3f-%.3f); goal: at least %.1fx: %s",
                s.median, s.runs, s.median_low, s.median_high, 100 * bench_median_spread(s), s.low, s.high, goal,
                s.median >= goal ? "met" : "NOT met");
  return text;
}

// "median (low-high, N runs)" with the given format for each figure.
inline std::string bench_spread_text(const BenchSpread& s, const char* format = "%.2f") {
  char a[32], b[32], c[32], text[128];
  std::snprintf(a, sizeof a, format, s.median);
  std::snprintf(b, sizeof b, format, s.low);
  std::snprintf(c, sizeof c, format, s.high);
  std::snprintf(text, sizeof text, "%s (%s-%s, %d runs)", a, b, c, s.runs);
  return text;
}

// The median of `runs` calls of `run`, each giving one figure.
template <class Run>
BenchSpread bench_median(int runs, Run run) {
  std::vector<double> values;
  for (int i = 0; i < runs; ++i) values.push_back(run());
  return bench_spread(values);
}

// This thread's processor seconds for one unit of work: `once` does some work and returns how
// many units it did; it is repeated until at least `at_least` seconds have passed.
template <class Once>
double bench_seconds_per_unit(Once once, double at_least = 1.0) {
  const double start = bench_thread_seconds();
  double units = 0, spent = 0;
  do {
    units += once();
    spent = bench_thread_seconds() - start;
  } while (spent < at_least && units > 0);
  return units > 0 ? spent / units : -1.0;
}

// Ours against a peer, `rounds` times in turn: each side gives its processor seconds for one
// unit (at least a second's worth of work, or a negative number when it cannot run). The ratio
// of a round is the peer's seconds over ours (above 1: ours is faster). Rounds in which the
// peer cannot run are left out.
template <class Ours, class Peer>
BenchSpread bench_interleaved_ratio(int rounds, Ours ours, Peer peer) {
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    const double mine = ours();
    const double theirs = peer();
    if (mine > 0 && theirs > 0) ratios.push_back(theirs / mine);
  }
  return bench_spread(ratios);
}

// How many times a peer's run must repeat its input so that it lasts at least `at_least`
// seconds, from the seconds of one pass.
inline int bench_repeats_for(double seconds_once, double at_least = 1.0) {
  if (seconds_once <= 0) return 1;
  return std::max(1, static_cast<int>(std::ceil(at_least * 1.1 / seconds_once)));
}

// A temporary folder of the bench's own (under the system's temporary folder), removed with
// everything in it when the bench ends.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device random;
    path_ = (error ? std::filesystem::path(".") : base) / (name + "." + std::to_string(random() & 0xFFFFFF));
    std::filesystem::create_directories(path_, error);
  }
  ~BenchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The figures of several runs of one measure, for their median.
class BenchRuns {
 public:
  void add(double value) { values_.push_back(value); }
  double median() const { return bench_spread(values_).median; }
  BenchSpread spread() const { return bench_spread(values_); }

 private:
  std::vector<double> values_;
};
