#pragma once
// sheet->text = trip->linkInfo;  sheet->Share();
//
// The system's share sheet: the app sets the text it offers. Sharing hands the text to the
// platform's share handler (the desktop copies it to the clipboard); until one is set the
// shared texts are only kept, so a test can read them.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

class ShareSheet : public Component {
public:
    std::string text;

    void Share() {
        shared_.push_back(text);
        if (handler) handler(text);
    }
    const std::vector<std::string>& Shared() const { return shared_; }

    static inline std::function<void(const std::string&)> handler;

private:
    std::vector<std::string> shared_;
};

}  // namespace engine
