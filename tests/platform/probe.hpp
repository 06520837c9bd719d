// A component that writes every call it gets into a shared journal, for lifecycle tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/game_time.hpp"

namespace gr::test {

using Journal = std::vector<std::string>;

class Probe : public Component {
 public:
  Probe(Journal& journal, std::string tag) : journal_(&journal), tag_(std::move(tag)) {}

  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGui() override { Note("OnGui"); }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

  /// Runs inside Update, after the journal line.
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onDestroy;

  int Count(const std::string& call) const {
    int n = 0;
    for (auto& line : *journal_)
      if (line == tag_ + ":" + call) ++n;
    return n;
  }

 private:
  void Note(const char* call) { journal_->push_back(tag_ + ":" + call); }
  Journal* journal_;
  std::string tag_;
};

}  // namespace gr::test
