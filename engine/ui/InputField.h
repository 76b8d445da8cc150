/*
 * Holds an editable text, cut to a limit and mirrored in a Text, and tells listeners when it
 * changes and when the focus that a click began ends.
 */
#pragma once
// field->onEndEdit.Add([](const std::string& text) { ... });  field->SetText("ana@example.com");
#include <string>

#include "engine/Handle.h"
#include "engine/Utf16.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiControl.h"

namespace engine {

class InputField : public UiControl {
public:
    Handle<Text> textComponent;   // shows the text, when set
    size_t characterLimit = 0;    // UTF-16 units; 0: no limit
    Listeners<const std::string&> onValueChanged, onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) {
        if (SetTextWithoutNotify(std::move(text))) onValueChanged.Invoke(text_);
    }
    // Returns whether the text changed.
    bool SetTextWithoutNotify(std::string text) {
        // Cut before comparing: with a limit of 3 and "abc" stored, "abcd" becomes "abc", counts
        // as no change and notifies nobody.
        if (characterLimit > 0 && Utf16Length(text) > characterLimit) text = Utf16Prefix(text, characterLimit);
        if (text == text_) return false;
        text_ = std::move(text);
        if (Text* shown = textComponent.Get()) shown->text = text_;
        return true;
    }
    bool IsFocused() const { return focused_; }
    void OnClick(const Touch&) override { if (interactable) focused_ = true; }
    // The keyboard closed: editing ends.
    void EndEdit() {
        if (!focused_) return;
        // Cleared first, so that a listener calling EndEdit returns at once instead of raising the
        // event again.
        focused_ = false;
        onEndEdit.Invoke(text_);
    }

private:
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
