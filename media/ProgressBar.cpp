/*
 * Drives the download panel through handles that may be empty, so a missing part is skipped and
 * the others still update.
 */
#include "media/ProgressBar.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

engine::Object& ProgressBar::Panel() const {
    engine::Object* panel = panelObject.Get();
    return panel ? *panel : GetObject();
}

void ProgressBar::Reset() {
    if (engine::Image* bar = barUI.Get()) bar->SetFill(0);
    if (engine::Text* text = textUI.Get()) text->text = "0%";
}

void ProgressBar::Initialize() {
    Reset();
    Panel().Activate();
}

void ProgressBar::ChangeProgress(float value) {
    if (engine::Image* bar = barUI.Get()) bar->SetFill(value);
    engine::Text* text = textUI.Get();
    if (text == nullptr) return;
    // The cast cuts off the fraction: 0.257 gives 25.7 and shows "25%", and 0.999 still shows
    // "99%", so the finished text needs a full 1.
    if (value >= 1) text->text = "Completo!";
    else text->text = std::to_string(static_cast<int>(value * 100)) + "%";
}

void ProgressBar::ChangeMessage(const std::string& value) {
    if (engine::Text* text = textUI.Get()) text->text = value;
}

void ProgressBar::StopDownload() {
    Panel().Deactivate();
    Reset();
}
