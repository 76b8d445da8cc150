#pragma once
// A component that writes each hook it receives, with its label, into a shared journal,
// so a test can read the lifecycle's order.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace velunor_test {

class Recorder : public engine::Component {
public:
    Recorder(std::vector<std::string>* journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    std::function<void(Recorder&)> onCreated, onEnabled, onDisabled, onStarted, onUpdate, onLate, onDestroyed;

protected:
    void OnCreated() override { Note("created"); if (onCreated) onCreated(*this); }
    void OnEnabled() override { Note("enabled"); if (onEnabled) onEnabled(*this); }
    void OnDisabled() override { Note("disabled"); if (onDisabled) onDisabled(*this); }
    void OnStarted() override { Note("started"); if (onStarted) onStarted(*this); }
    void OnFrame() override { Note("update"); if (onUpdate) onUpdate(*this); }
    void OnAfterFrame() override { Note("late"); if (onLate) onLate(*this); }
    void OnDestroyed() override { Note("destroyed"); if (onDestroyed) onDestroyed(*this); }

private:
    void Note(const char* hook) { journal_->push_back(label_ + ":" + hook); }
    std::vector<std::string>* journal_;
    std::string label_;
};

}  // namespace velunor_test
