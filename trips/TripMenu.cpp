/*
 * Fills the trip view from `currentTrip` when it is enabled and strips it again when it is
 * disabled, so `currentTrip` has to be set first. UpdateMenu sets the buttons, limits the pictures
 * to the dots, replaces the slides, writes the texts and only then refreshes the slideshow. The
 * slides are held in the SlideShow's own list, which DestroySlides empties both before a rebuild
 * and on closing.
 */
#include "trips/TripMenu.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "motion/ResizeToFill.h"
#include "motion/SlideShow.h"

namespace {

// An empty handle is passed over here and in SetText, so a scene that lacks one of the optional
// parts still gets the rest of its view.
void Show(const engine::Handle<engine::Object>& o, bool on) {
    if (engine::Object* object = o.Get()) object->SetActiveFlag(on);
}

void SetText(const engine::Handle<engine::Text>& t, const std::string& text) {
    if (engine::Text* label = t.Get()) label->text = text;
}

}  // namespace

void TripMenu::OnEnabled() {
    MenuBase::OnEnabled();
    UpdateMenu();
}

void TripMenu::OnDisabled() {
    DestroySlides();
    for (const auto& dot : sliderButtons) Show(dot, false);
    // A hotel trip hides this button, so closing the view brings it back.
    Show(buttonVideo, true);
    EnableMediaButton();
}

void TripMenu::DestroySlides() {
    SlideShow* show = slideShow.Get();
    if (show == nullptr) return;
    for (const auto& slide : show->slides) {
        // A slot is empty when its slide could not be made or is already gone.
        engine::UiRect* rect = slide.Get();
        if (rect == nullptr) continue;
        engine::Object& object = rect->GetObject();
        // Gone from view at once; freed at the end of the frame.
        GetRuntime().GetTweens().StopAll(object);
        object.Deactivate();
        GetRuntime().Destroy(&object);
    }
    // With the list cleared, a second call finds nothing left to destroy, so closing after a
    // rebuild is harmless.
    show->slides.clear();
}

void TripMenu::UpdateMenu() {
    const Trip* trip = currentTrip.get();
    if (trip == nullptr) {
        engine::Log::Warning("The trip view was asked to show no trip; it stays empty");
        DestroySlides();
        for (const auto& dot : sliderButtons) Show(dot, false);
        return;
    }
    SetupEspecialTrip(trip->assetName == kSpecialTrip);

    // A picture needs a dot to be reached; a trip with more pictures than dots shows those it
    // has dots for rather than indexing past them.
    size_t pictures = trip->images.size();
    // A single picture needs no dot and is exempt from the limit. Five pictures with three dots
    // become three; five pictures with one dot become one, which then falls into the branch below
    // that hides the dots.
    if (pictures >= 2 && pictures > sliderButtons.size()) {
        engine::Log::Warning("The trip \"" + trip->assetName + "\" has " + std::to_string(pictures) +
                             " pictures but the view has " + std::to_string(sliderButtons.size()) +
                             " slide dots; the first " + std::to_string(sliderButtons.size()) + " are shown");
        pictures = sliderButtons.size();
    }
    if (pictures < 2) {
        for (const auto& dot : sliderButtons) Show(dot, false);
    } else {
        for (size_t i = 0; i < pictures; ++i) Show(sliderButtons[i], true);
    }

    if (SlideShow* show = slideShow.Get()) {
        // A view updated while shown (the link marker) replaces the slides it had.
        DestroySlides();
        engine::Object& holder = show->GetObject();
        engine::UiRect* frame = engine::RectOf(holder);
        // Every index gets its slot up front, so slides[i] stays picture i even when an earlier
        // copy could not be made.
        show->slides.assign(pictures, {});
        for (size_t i = 0; i < pictures; ++i) {
            engine::Object* copy =
                ImageTemplate ? GetRuntime().Instantiate(ImageTemplate, &holder, "Slide" + std::to_string(i)) : nullptr;
            if (copy == nullptr) {
                engine::Log::Warning("The trip view has no slide template; picture " + std::to_string(i) + " is not shown");
                continue;
            }
            copy->SetWorldPosition({0, 50, 0});
            // Cancels the holder's rotation: the holder's world rotation times its own inverse is
            // no rotation, so the slide stands upright in the world however the holder is turned.
            copy->localRotation = holder.WorldRotation().Inverse();
            show->slides[i] = engine::RectOf(*copy);
            if (auto* image = copy->Find<engine::Image>()) image->sprite = trip->images[i];
            if (auto* fill = copy->Find<ResizeToFill>()) fill->transformParent = frame;
            const float top = frame != nullptr ? frame->Rect().YMax() : 0.0f;
            engine::Log::Info("WIDTH of Screen: " + engine::FormatGeneral(top, GetRuntime().GetPlatform().locale));
        }
    }

    SetText(title, trip->Destination);
    SetText(title2, trip->Destination);
    SetText(description, trip->Description);
    SetText(description2, trip->Description);

    // Has to follow the slide loop, since the slideshow works from the list filled there.
    if (SlideShow* show = slideShow.Get()) show->UpdateMenu();

    Show(oneSpace, !trip->twoSpaces);
    Show(twoSpaces, trip->twoSpaces);

    // A hidden view starts no routine; its next enabling runs UpdateMenu again and starts one
    // then.
    if (GetObject().IsActiveInTree()) StartRoutine(IEUpdateScroll());
}

// Puts the media controls back to their starting state. It runs before each trip's own settings
// and again on closing, so a disabled media button or a visible reserve button does not carry over
// to the next trip.
void TripMenu::EnableMediaButton() {
    if (engine::Object* media = buttonVideo.Get())
        if (auto* button = media->Find<engine::Button>()) button->interactable = true;
    Show(buttonReserve, false);
}

// The two control groups are always set to opposite states, so switching trips in an open view
// needs no separate reset. The hotel test reads `currentTrip` rather than the argument and accepts
// an empty one; it compares names exactly, so a record spelled with a plain apostrophe would not
// match.
void TripMenu::SetupEspecialTrip(bool Velunor) {
    EnableMediaButton();
    // The two hotels have no media of their own. The first name is spelled with U+00B4. A
    // trip shown in a hotel's place while the view stays open (the map, the link marker) has
    // its button back.
    const bool hotel =
        currentTrip && (currentTrip->assetName == "Claridge\u00B4s" || currentTrip->assetName == "The Connaught");
    Show(buttonVideo, !hotel);
    for (const auto& o : normalTrip) Show(o, !Velunor);
    for (const auto& o : velunorTrip) Show(o, Velunor);
}

engine::Routine TripMenu::IEUpdateScroll() {
    co_await engine::Seconds(0.3);
    // The value 1 is the top end of the scroll range. The handles are resolved after the delay, so
    // a scroll view destroyed meanwhile is skipped. Two updates within 0.3 s start two routines,
    // which both set the same position.
    for (const auto* view : {&scrollText1, &scrollText2})
        if (engine::ScrollView* scroll = view->Get()) scroll->SetVerticalNormalizedPosition(1);
}
