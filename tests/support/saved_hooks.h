// Hooks a test fixture fills with its own recorders and gives back as it found them: `keep`
// notes each hook's value, `restore` puts the noted values back.
#pragma once

#include <functional>
#include <vector>

class SavedHooks {
 public:
  template <class... Fn>
  void keep(Fn&... hooks) {
    (restorers_.push_back([&hooks, value = hooks] { hooks = value; }), ...);
  }
  // Latest first: a hook kept twice (a fixture set up again inside its test) gets the value it
  // had before the first keep.
  void restore() {
    for (auto r = restorers_.rbegin(); r != restorers_.rend(); ++r) (*r)();
    restorers_.clear();
  }

 private:
  std::vector<std::function<void()>> restorers_;
};
