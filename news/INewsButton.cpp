/*
 * Fills one row of the news list from an INews and keeps it working afterwards. Setup stores the
 * item, writes the title and icon, shows the short text, asks WebAPI for the picture and attaches
 * the click handlers; ShowText then switches between the two forms of the description. The picture
 * arrives through the FitPicture callback, which sizes the view and its frame. Times are treated
 * as zone-less wall-clock values throughout, both for the logged date and for the age label.
 */
#include "news/INewsButton.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Runtime.h"
#include "engine/Utf16.h"
#include "engine/ui/AspectFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/VerticalLayout.h"
#include "net/WebAPI.h"
#include "news/INewsController.h"

namespace {

// The wall-clock value in the locale's usual date-and-time form. Making a formatter loads
// the locale's data, so the last one is kept (main thread only, like every item).
std::string FormatDateTime(std::chrono::local_seconds when, const std::string& locale) {
    // The formatter is rebuilt only when the language tag differs from the one it was made for, so
    // a list of ten items in one locale creates it once.
    static std::string madeFor;
    static std::unique_ptr<icu::DateFormat> format;
    if (!format || madeFor != locale) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale where = icu::Locale::forLanguageTag(locale, status);
        // An unparsable language tag falls back to the root locale, so a date is still produced.
        format.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                                             U_SUCCESS(status) ? where : icu::Locale::getRoot()));
        if (!format) return {};
        // The formatter must run in UTC because the value is already wall-clock time; any other
        // zone would shift the hours. The formatter takes ownership of the zone object.
        format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
        // The requested tag is stored even when the root locale was used, so a bad tag is not
        // tried again on every call.
        madeFor = locale;
    }
    icu::UnicodeString text;
    // ICU counts milliseconds since the epoch and the item's date counts seconds: 90 seconds
    // becomes 90000.0.
    format->format(static_cast<UDate>(when.time_since_epoch().count()) * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Kept in a photo caption's short form: letters, digits, numbers, symbols and white space.
bool KeepsInShortCaption(UChar unit) {
    // Tested first because line feeds and tabs belong to the control category, which the switch
    // below drops.
    if (u_isUWhiteSpace(unit)) return true;
    switch (u_charType(unit)) {
        case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER: case U_MODIFIER_LETTER:
        case U_OTHER_LETTER: case U_DECIMAL_DIGIT_NUMBER: case U_LETTER_NUMBER: case U_OTHER_NUMBER:
        case U_MATH_SYMBOL: case U_CURRENCY_SYMBOL: case U_MODIFIER_SYMBOL: case U_OTHER_SYMBOL:
            return true;
        default:  // punctuation, marks, controls, format characters and each half of a surrogate pair
            return false;
    }
}

// Accepts null so that callers can pass GetParent() of an object without a parent.
void Rebuild(engine::Object* object) {
    if (object != nullptr) engine::RebuildLayoutNow(*object);
}

}  // namespace

// Fills the row from the item and connects its buttons. A null item leaves the template's texts
// and icons as they are and attaches no handlers.
void INewsButton::Setup(std::shared_ptr<INews> iNewsData, engine::Handle<INewsController> owner) {
    newData = std::move(iNewsData);
    controller = owner;
    if (!newData) return;
    if (engine::Text* heading = title.Get()) heading->text = newData->GetTitle();
    if (engine::Image* source = icon.Get())
        source->sprite = newData->GetNewsType() == NewsType::BLOG_POST ? blogIcon : instagramIcon;
    // Needs newData, which is set above; it also sets isShowingShorterText, so the first tap opens
    // the full text.
    ShowText(true);
    if (net::WebAPI* api = net::WebAPI::Instance()) api->GetINewsImageWithPlaceholder(*newData, rimg, FitPicture);

    // The handler keeps a handle instead of a raw pointer and resolves it at each click, so a
    // click after the item is gone does nothing.
    engine::Handle<INewsButton> self = this;
    if (engine::Button* toggle = buttonText.Get())
        toggle->onClick.Add(Id(), [self] {
            if (INewsButton* item = self.Get()) item->ShowText(!item->isShowingShorterText);
        });

    // The trimmed link gets a string of its own, which the handler below captures by value because
    // it runs after Setup has returned.
    const std::string link(engine::TrimWhiteSpace(newData->GetURL()));
    // The prefix test is case-sensitive and wants something after it: "http" alone has length 4
    // and is refused, as is an empty link. Otherwise the link icon is not activated and the button
    // gets no handler.
    if (engine::Utf16Length(link) > 4 && link.compare(0, 4, "http") == 0) {
        if (engine::Image* linkIcon = linkImage.Get()) linkIcon->GetObject().Activate();
        if (engine::Button* open = buttonLink.Get())
            open->onClick.Add(Id(), [link] {
                engine::Log::Info("Abrindo link: " + link);
                engine::Runtime::Current().GetPlatform().OpenUrl(link);  // logs a refusal itself
            });
    }

    const std::chrono::local_seconds when = newData->GetDate();
    if (engine::Text* age = date.Get()) age->text = GetTimeSince(when);
    engine::Log::Info("Date: " + FormatDateTime(when, GetRuntime().GetPlatform().locale));
}

// Receives the view and the texture as arguments and touches no item, so it can be static and
// handed to the loader as a plain callback.
void INewsButton::FitPicture(engine::RawImage& view, const engine::Texture& texture) {
    // Keeps the division below from meeting a zero height, and leaves the layout untouched for an
    // empty texture.
    if (texture.width <= 0 || texture.height <= 0) return;
    const float ratio = static_cast<float>(texture.width) / static_cast<float>(texture.height);
    // A float has about seven significant digits; more would only show its binary noise.
    char digits[32];
    // A 1080 by 1350 picture has the ratio 0.8, and its float prints as "0.8" here.
    std::snprintf(digits, sizeof digits, "%.7g", ratio);
    engine::Log::Info("AspectRatio: " + engine::FormatGeneral(std::strtod(digits, nullptr),
                                                                engine::Runtime::Current().GetPlatform().locale));
    if (auto* fit = view.GetObject().Find<engine::AspectFitter>()) fit->aspectRatio = ratio;
    engine::Object* frame = view.GetObject().GetParent();
    if (frame == nullptr) return;
    // The frame takes the picture's pixel size; its fitter, if it has one, gets the same ratio as
    // the view's.
    if (engine::UiRect* rect = engine::RectOf(*frame))
        rect->SetSize({static_cast<float>(texture.width), static_cast<float>(texture.height)});
    if (auto* fit = frame->Find<engine::AspectFitter>()) fit->aspectRatio = ratio;
    // The rebuilds come last so that they see the new size and ratio, first the frame and then the
    // object around it.
    Rebuild(frame);
    Rebuild(frame->GetParent());
}

// Works on UTF-16 units. "Olá, Rio!" with maxChars 5 looks at "Olá, R" and gives "Olá R", the
// comma being dropped.
std::string INewsButton::KeepLettersAndSymbols(const std::string& text, int32_t maxChars) {
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString kept;
    // The last index is inclusive, hence maxChars + 1 units. An empty text gives -1, so the loop
    // does not run.
    const int32_t last = std::min(units.length() - 1, maxChars);
    for (int32_t i = 0; i <= last; ++i)
        if (KeepsInShortCaption(units.charAt(i))) kept.append(units.charAt(i));
    std::string out;
    kept.toUTF8String(out);
    return std::string(engine::TrimWhiteSpace(out));
}

// Writes the description in the chosen form and lays it out again. A text of at most maxChars
// units appears whole in both forms, without dots.
void INewsButton::ShowText(bool isShorter) {
    isShowingShorterText = isShorter;
    if (!newData) return;
    std::string text = newData->GetDescription();
    if (isShorter && engine::Utf16Length(text) > static_cast<size_t>(std::max(maxChars, 0))) {
        // With maxChars at 40, a blog text of 50 units keeps its first 40 with punctuation; a
        // photo caption is filtered as well and may come out much shorter.
        if (newData->GetNewsType() == NewsType::BLOG_POST) text = engine::Utf16Prefix(text, static_cast<size_t>(maxChars));
        else text = KeepLettersAndSymbols(text, maxChars);
        text += "...";
    }
    engine::Text* view = description.Get();
    if (view == nullptr) return;
    view->text = std::move(text);
    // The text's height changes with its length, so its own layout is redone before the parent
    // that places it.
    Rebuild(&view->GetObject());
    Rebuild(view->GetObject().GetParent());
}

// Picks the largest unit that fits and ignores the rest: 2 days and 5 hours gives "2 dias atrás",
// 90 minutes gives "1 hora atrás".
std::string INewsButton::GetTimeSince(std::chrono::local_seconds objDateTime) const {
    using namespace std::chrono;
    // The current time in UTC, as a wall-clock value like the item's date.
    const auto now = duration_cast<milliseconds>(GetRuntime().GetPlatform().Now().time_since_epoch());
    const int64_t span = (now - duration_cast<milliseconds>(objDateTime.time_since_epoch())).count();
    // Whole components, towards zero: all of them 0 or negative for a date in the future.
    const int64_t days = span / 86'400'000;
    // The remainder strips whole days, so hours stays below 24; minutes and seconds are cut the
    // same way.
    const int64_t hours = span / 3'600'000 % 24;
    const int64_t minutes = span / 60'000 % 60;
    const int64_t seconds = span / 1000 % 60;
    auto label = [](int64_t n, const char* unit) { return std::to_string(n) + " " + unit + " atrás"; };
    // A month counts as 30 days, so 59 days is still "1 mês atrás" while 75 days gives 75 / 30 =
    // 2, "2 meses atrás". The tests must run from the largest unit down, as the first match
    // returns.
    if (days >= 60) return label(days / 30, "meses");
    if (days >= 30) return label(1, "mês");
    if (days >= 2) return label(days, "dias");
    if (days == 1) return label(1, "dia");
    if (hours >= 2) return label(hours, "horas");
    if (hours == 1) return label(1, "hora");
    if (minutes >= 2) return label(minutes, "minutos");
    if (minutes == 1) return label(1, "minuto");
    if (seconds >= 1) return label(seconds, "segundos");
    // Reached for an age under one second and for dates in the future, whose components are all 0
    // or negative.
    return "Publicado Agora";
}
