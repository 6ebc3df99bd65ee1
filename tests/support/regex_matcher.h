// Text checked against a full regular expression (std::regex, ECMAScript: [], {}, | and groups)
// on every platform: gtest's own expressions on Windows know only \w \d \s . * + ? and escapes.
// Usable wherever gtest takes a string matcher, death tests included. As in ECMAScript, "."
// does not match a line end.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

class RegexSearchMatcher : public testing::MatcherInterface<const std::string&> {
 public:
  explicit RegexSearchMatcher(std::string pattern) : pattern_(std::move(pattern)), regex_(pattern_) {}
  bool MatchAndExplain(const std::string& text, testing::MatchResultListener*) const override {
    return std::regex_search(text, regex_);
  }
  void DescribeTo(std::ostream* os) const override { *os << "contains regular expression \"" << pattern_ << "\""; }
  void DescribeNegationTo(std::ostream* os) const override {
    *os << "does not contain regular expression \"" << pattern_ << "\"";
  }

 private:
  std::string pattern_;
  std::regex regex_;
};

inline testing::Matcher<const std::string&> contains_regex(const std::string& pattern) {
  return testing::MakeMatcher(new RegexSearchMatcher(pattern));
}
