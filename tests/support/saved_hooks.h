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
  void restore() {
    for (auto& r : restorers_) r();
    restorers_.clear();
  }

 private:
  std::vector<std::function<void()>> restorers_;
};
