#pragma once
// bar->Initialize();  bar->ChangeProgress(0.257f);  // "25%"
// bar->ChangeMessage("Download Error");  bar->StopDownload();
//
// The download progress panel: a filled image and a label with "0%", the whole percentage,
// "Completo!" or a message.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ProgressBar : public engine::Component {
public:
    // Shown and hidden; when not set, the bar's own object is.
    engine::Handle<engine::Object> panelObject;
    engine::Handle<engine::Image> barUI;
    engine::Handle<engine::Text> textUI;

    void Initialize();
    void ChangeProgress(float value);
    void ChangeMessage(const std::string& value);
    void StopDownload();

private:
    engine::Object& Panel() const;
    void Reset();
};
