// The trip parts of the "Menu" scene.
//
// Sections: trip view, best months, options entries, globe, wiring.
#include "app/MenuTrips.h"

#include <cmath>
#include <numbers>
#include <string>

#include "app/UiKit.h"
#include "contact/OpenLink.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ShareSheet.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TouchArea.h"
#include "engine/ui/VerticalLayout.h"
#include "media/VideoOrScene.h"
#include "motion/ResizeToFill.h"
#include "motion/SlideShow.h"
#include "shell/DropMenu.h"
#include "shell/MenuManagment.h"
#include "shell/PopUp.h"
#include "shell/TweenAnimation.h"
#include "trips/GlobeRotation.h"
#include "trips/MenuMonth.h"
#include "trips/OptionBehaviour.h"
#include "trips/TripManager.h"
#include "trips/TripMenu.h"

namespace {

using engine::Handle;
using engine::Object;
using engine::Vec2;

// White at half strength: the last two digits are the alpha, and 0x80 of 0xFF is about 50 percent.
const engine::Color kDot = engine::Color::FromRgba32(0xFFFFFF80);
const engine::Color kOrdinaryMonth = engine::Color::FromRgba32(0x8A93A0FF);
constexpr int kSlideDots = 8;
// The slideshow's centre sits at minus half of this below the panel's top, so its upper edge
// touches the top: 620 tall, centred at -310. The text areas start 30 under it, at 650, and move
// with this value.
constexpr float kSlideshowHeight = 620;

// A text that a vertical layout measures: the text sits on the row itself.
engine::Text* Row(Object* parent, const std::string& name, float size, engine::Color color) {
    // Spans the parent's width and hangs from its top edge. The 60 is a starting height, as the
    // column above it lays the row out by its text.
    Object* o = ui::Node(parent, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60});
    auto* text = o->Add<engine::Text>();
    text->fontSize = size;
    text->color = color;
    return text;
}

// A scroll view over a column of texts that fits its height.
engine::ScrollView* TextColumn(Object* area, Object*& content) {
    auto* view = area->Add<engine::ScrollView>();
    // Starts with no height and hangs from the top of the area; fitHeight below makes it grow with
    // its rows. It goes back through the reference so that the caller can add those rows.
    content = ui::Node(area, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* layout = content->Add<engine::VerticalLayout>();
    layout->fitHeight = true;
    layout->spacing = 24;
    view->content = content->Find<engine::UiRect>();
    return view;
}

// Places a button from the middle of the parent's bottom edge: `at` is where the button's own
// bottom centre goes. {-350, 30} with size {320, 110} covers x from -510 to -190 and y from 30 to
// 140.
engine::Button* Control(Object* parent, const std::string& name, const std::string& caption, Vec2 at, Vec2 size) {
    Object* o = ui::Node(parent, name, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, at, size);
    ui::Picture(o, ui::kNight);
    ui::Label(o, "Caption", caption, 34, ui::kGold);
    return ui::Tappable(o);
}

// One slide: a picture as tall as the slideshow, its width set from the slideshow's height.
void BuildSlide(Object& slide) {
    auto* rect = slide.Add<engine::UiRect>();
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 1};
    // Both x anchors are at the middle, so 1080 is a plain starting width. The y anchors span the
    // parent, so 0 means exactly the parent's height.
    rect->sizeDelta = {1080, 0};
    ui::Picture(&slide, ui::kWhite);
    slide.Add<ResizeToFill>();
}

}  // namespace

// --- trip view ---

TripMenu* AddTripView(Object* canvas, float header, float footer) {
    // The four insets go left, bottom, right, top, so the footer comes before the header here. The
    // panel is switched off straight away and stays closed until something opens it.
    Object* panelObject = ui::Fill(canvas, "TripView", 0, footer, 0, header);
    panelObject->Deactivate();
    ui::Picture(panelObject, ui::kPanel)->catchesTouches = true;
    auto* slide = panelObject->Add<Slide>();
    slide->slideDirection = {1, 0, 0};
    auto* view = panelObject->Add<TripMenu>();
    view->type = MenuTypes::TripView;
    view->tween = slide;
    view->usefooter = true;  // opened from the globe, the footer comes too
    // The template is a function, not an object to copy: it receives an empty slide object and
    // adds the rectangle, the picture and the resizing to it.
    view->ImageTemplate = BuildSlide;
    view->colorSelect = kDot;
    view->colorUnSelect = ui::kGold;

    // The slideshow, centred on its rectangle: its upper edge gives the slides their width.
    Object* showObject = ui::Node(panelObject, "Slideshow", {0, 1}, {1, 1}, {0.5f, 0.5f}, {0, -kSlideshowHeight / 2},
                                  {0, kSlideshowHeight});
    auto* show = showObject->Add<SlideShow>();
    show->tripMenu = view;
    view->slideShow = show;
    // Made before the control bar, so that the dots and arrows, which come later among the
    // children, lie over the swipe area and can still be tapped.
    Object* swipe = ui::Fill(showObject, "SwipeArea");
    auto* area = swipe->Add<engine::TouchArea>();
    auto* swipeEvent = swipe->Add<SliderEvent>();
    // The callbacks hold a handle and test it at the moment of the touch, instead of trusting a
    // raw pointer from build time. The other callbacks in these trip parts do the same.
    Handle<SliderEvent> swiped = swipeEvent;
    area->onEnter.Add([swiped] { if (swiped) swiped->OnEnter(); });
    area->onExit.Add([swiped] { if (swiped) swiped->OnExit(); });

    Object* bar = ui::Node(showObject, "SliderControl", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 90});
    ui::Picture(bar, ui::kShade);
    show->sliderControl = bar->Find<engine::UiRect>();
    for (int i = 0; i < kSlideDots; ++i) {
        // The row of dots is centred on the bar: the offset is (i - 3.5) * 48, so dot 0 stands at
        // -168 and dot 7 at 168, 48 apart.
        Object* dot = ui::Node(bar, "Dot" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                               {(static_cast<float>(i) - (kSlideDots - 1) / 2.0f) * 48, 0}, {26, 26});
        // Dots start hidden, because how many are needed depends on the trip that is opened.
        dot->Deactivate();
        // The two lists run in parallel: index i is the same dot in both, once as object and once
        // as picture. Add to both or to neither.
        view->sliderButtons.emplace_back(dot);
        view->sliderButtonsImagens.emplace_back(ui::Picture(dot, kDot));
    }
    Handle<SlideShow> shown = show;
    Object* previous = ui::Node(bar, "Previous", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {70, 0}, {120, 90});
    ui::Label(previous, "Arrow", "<", 56, ui::kGold);
    ui::Tappable(previous)->onClick.Add([shown] { if (shown) shown->MovePrevious(); });
    Object* next = ui::Node(bar, "Next", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-70, 0}, {120, 90});
    ui::Label(next, "Arrow", ">", 56, ui::kGold);
    ui::Tappable(next)->onClick.Add([shown] { if (shown) shown->MoveNext(); });

    // The two text layouts between the slideshow and the buttons.
    const float textTop = kSlideshowHeight + 30, textBottom = 290;
    // The text keeps 650 from the panel's top and 290 from its bottom. The upper button row ends
    // at 160 + 100 = 260, which leaves a gap of 30.
    Object* one = ui::Fill(panelObject, "OneSpace", 50, textBottom, 50, textTop);
    Object* oneContent = nullptr;
    // TextColumn sets oneContent, so it has to run before the two rows are added to it.
    view->scrollText1 = TextColumn(one, oneContent);
    view->title = Row(oneContent, "Title", 56, ui::kGold);
    view->description = Row(oneContent, "Description", 36, ui::kWhite);
    view->oneSpace = one;
    show->scrollText = view->scrollText1;

    Object* two = ui::Fill(panelObject, "TwoSpaces", 50, textBottom, 50, textTop);
    // Both layouts take the same rectangle, so one of them must be off; the single column is the
    // one that starts visible.
    two->Deactivate();
    // The title takes the left 38 percent and the text column starts at 42 percent, which leaves 4
    // percent between them at whatever width the panel has.
    Object* left = ui::Node(two, "Left", {0, 0}, {0.38f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    view->title2 = ui::Label(left, "Title", "", 56, ui::kGold);
    view->title2->alignment = engine::TextAlign::UpperLeft;  // level with the description's first line
    Object* right = ui::Node(two, "Right", {0.42f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Object* twoContent = nullptr;
    view->scrollText2 = TextColumn(right, twoContent);
    view->description2 = Row(twoContent, "Description", 36, ui::kWhite);
    view->twoSpaces = two;

    // Buttons: the link, the media and the share control in a row; the map or, for the
    // special trip, its hint above them; the reservation, which the view keeps hidden.
    view->buttonInfo = &Control(panelObject, "Info", "SAIBA MAIS", {-350, 30}, {320, 110})->GetObject();
    // The router sets the icon and the caption; the icon keeps its own square beside the caption.
    Object* media = ui::Node(panelObject, "MediaButton", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {320, 110});
    ui::Picture(media, ui::kGold);
    // WireTrips looks up "Icon" and "Text/Caption" under this button by path and expects to find
    // both, so rename them in both places.
    Object* icon = ui::Node(media, "Icon", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {60, 0}, {72, 72});
    ui::Picture(icon, ui::kNight, "icons/video.png");
    // The icon covers x from 24 to 96 (centre 60, width 72), so the text starts at 100 to stay
    // clear of it.
    ui::Label(ui::Fill(media, "Text", 100, 0, 10, 0), "Caption", "VIDEO", 44, ui::kNight);
    ui::Tappable(media);
    view->buttonVideo = media;
    // Three buttons of 320 stand at -350, 0 and 350: the media button ends at 160 and this one
    // starts at 190, a gap of 30. WireTrips finds "Share" and "Map" by name to attach their
    // actions.
    Object* share = &Control(panelObject, "Share", "COMPARTILHAR", {350, 30}, {320, 110})->GetObject();
    Object* map = &Control(panelObject, "Map", "VER NO MAPA", {-200, 160}, {420, 100})->GetObject();
    Object* reserve = &Control(panelObject, "Reserve", "RESERVAR", {240, 160}, {360, 100})->GetObject();
    reserve->Deactivate();
    view->buttonReserve = reserve;
    // Uses the same row as the map button, 160 up and 100 tall, so the two must not be shown
    // together. It starts hidden, and the view holds both groups below to switch between them.
    Object* hint = ui::Node(panelObject, "VelunorHint", {0, 0}, {1, 0}, {0.5f, 0}, {0, 160}, {-100, 100});
    hint->Deactivate();
    ui::Label(hint, "Text", "Escolha um destino no globo ou toque em VIDEO para ver o mapa", 34, ui::kGold);
    view->normalTrip = {share, map};
    view->velunorTrip = {hint};
    return view;
}

// --- best months ---

void AddBestMonths(MenuBase& panel, TripMenu& view) {
    // The order matters: MenuMonth gets its pictures and texts in this order, so index 0 is
    // January in its three lists.
    static const char* const kMonths[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                            "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    Object* o = &panel.GetObject();
    auto* month = o->Add<MenuMonth>();
    month->tripMenu = &view;
    month->colors = {ui::kGold, kOrdinaryMonth};
    Object* place = ui::Node(o, "Localization", {0, 1}, {1, 1}, {0.5f, 1}, {0, -130}, {-80, 70});
    month->textLocalization = ui::Label(place, "Text", "", 40);
    Object* grid = ui::Node(o, "Months", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -240}, {900, 960});
    for (int i = 0; i < 12; ++i) {
        const float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        // Fills the grid row by row, three to a row. August is i = 7: column 1, row 2, centre at
        // {450, -600}. Cells of 280 by 220 on a pitch of 300 by 240 leave gaps of 20, and 3 by 4
        // of them fill the 900 by 960 grid.
        Object* cell = ui::Node(grid, kMonths[i], {0, 1}, {0, 1}, {0.5f, 0.5f}, {150 + column * 300, -120 - row * 240},
                                {280, 220});
        Object* mark = ui::Node(cell, "Mark", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {100, 100});
        month->imageMonthFull.emplace_back(ui::Picture(mark, ui::kGold));
        // Covers the same square as the mark, so that a month can change its look by switching
        // pictures without moving anything.
        Object* ordinary = ui::Node(cell, "Ordinary", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {100, 100});
        month->imageMonthFill.emplace_back(ui::Picture(ordinary, kOrdinaryMonth));
        Object* label = ui::Node(cell, "Label", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80});
        month->textsMonts.emplace_back(ui::Label(label, "Text", kMonths[i], 40, kOrdinaryMonth));
    }
}

// --- options entries ---

void AddTripOptions(DropMenu& group, const std::vector<std::shared_ptr<Trip>>& trips) {
    Object* holder = &group.GetObject();
    for (const auto& trip : trips) {
        if (!trip) continue;
        Object* row = ui::Node(holder, trip->assetName, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 96});
        // New rows take the group's current state, so a rebuild while the group is open shows them
        // at once, and a closed group stays closed.
        if (!group.isOpen) row->Deactivate();
        ui::Picture(row, ui::kPanel);
        auto* entry = row->Add<OptionBehaviour>();
        entry->name = ui::Label(row, "Destination", "", 38);
        entry->useFooter = true;
        // The label is handed over first, with an empty text, so that the entry already has it
        // when the trip arrives.
        entry->SetOption(trip);
        // A tap does nothing while the manager reports that a menu is opening over the options.
        // Without a manager the tap goes through.
        ui::Tappable(row)->onClick.Add([h = Handle<OptionBehaviour>(entry)] {
            const MenuManagment* menus = MenuManagment::instance.Get();
            if (h && !(menus && menus->IsOpeningOverOptions())) h->OpenTripMenu();
        });
        // RebuildOptions removes the rows through this list, so a row left out of it would stay
        // behind next to its replacement.
        group.buttons.emplace_back(row);
    }
}

namespace {

// The options groups again, from the catalogue's new lists.
void RebuildOptions(const std::vector<Handle<DropMenu>>& groups) {
    // Without a catalogue the existing rows are kept as they are.
    const TripManager* catalogue = TripManager::instance.Get();
    if (catalogue == nullptr) return;
    engine::Runtime& rt = engine::Runtime::Current();
    for (const Handle<DropMenu>& handle : groups) {
        DropMenu* group = handle.Get();
        if (group == nullptr) continue;
        for (const auto& row : group->buttons)
            if (Object* o = row.Get()) {
                // Switched off before it is destroyed, so the old row is no longer active while
                // the new ones are added and laid out within this same call.
                o->Deactivate();
                rt.Destroy(o);
            }
        group->buttons.clear();
        // The flag on the group decides the source: cruises for one kind, ordinary trips for the
        // other.
        const auto& list = group->isCruise ? catalogue->cruises : catalogue->trips;
        group->numberOfOptions = static_cast<uint8_t>(list.size());
        group->options.assign(group->numberOfOptions, {});
        AddTripOptions(*group, list);
        // The group goes first and its parent after it, because the parent places its children by
        // heights that the first pass has just changed.
        engine::RebuildLayoutNow(group->GetObject());
        if (Object* list = group->GetObject().GetParent()) engine::RebuildLayoutNow(*list);
    }
}

// --- globe ---

// The trips on the globe screen: touch areas around the globe, one per trip of the catalogue
// but the special one, which the options list and the link marker lead to.
void AddGlobeTouchAreas(engine::Scene& scene, Object* area, const TripManager& catalogue) {
    // An Earth that is already in the scene is used with the rotation it has; the tilt of -20
    // degrees is given just to one made here.
    Object* earth = scene.FindPath("Earth");
    if (earth == nullptr) {
        earth = scene.CreateRoot("Earth");
        earth->localRotation = engine::Quat::FromEuler({-20, 0, 0});
    }
    auto* rotation = area->Add<GlobeRotation>();
    rotation->globe = earth;
    rotation->speed = 3;  // a 100-pixel drag turns about 10 degrees; by itself 6 degrees a second
    auto* opener = area->Add<GlobeTrip>();
    auto* touch = area->Add<engine::TouchArea>();
    Handle<GlobeRotation> turning = rotation;
    touch->onDown.Add([turning] { if (turning) turning->PressButtom(); });
    touch->onUp.Add([turning] { if (turning) turning->ReleaseButton(); });

    std::vector<std::shared_ptr<Trip>> pinned;
    // Empty slots are dropped here too, so the pins can read their trip without a check and the
    // spacing counts real trips.
    for (const auto& trip : catalogue.trips)
        if (trip && trip->assetName != TripMenu::kSpecialTrip) pinned.push_back(trip);
    Object* pins = ui::Fill(area, "Pins");
    Handle<GlobeTrip> opens = opener;
    for (size_t i = 0; i < pinned.size(); ++i) {
        // Starts at the top and goes round in equal steps. With four trips the first is at 90
        // degrees, {0, 430}, and the second at 180 degrees, {-330, 0}. With no trips the loop does
        // not run, so there is no division by zero.
        const double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * static_cast<double>(i) / pinned.size();
        const Vec2 at{static_cast<float>(330 * std::cos(angle)), static_cast<float>(430 * std::sin(angle))};
        Object* pin = ui::Node(pins, pinned[i]->assetName, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {300, 84});
        ui::Picture(pin, ui::kShade);
        ui::Label(pin, "Destination", pinned[i]->Destination, 32, ui::kGold);
        // The callback shares ownership of the trip, so the trip stays alive for this pin even if
        // the catalogue lets go of it.
        ui::Tappable(pin)->onClick.Add([opens, trip = pinned[i]] { if (opens) opens->OpenTripGlobe(trip); });
    }
}

}  // namespace

// --- wiring ---

void WireTrips(engine::Scene& scene, MenuManagment& manager, TripManager& catalogue) {
    engine::Runtime& rt = engine::Runtime::Current();
    Object* canvas = &manager.GetObject();
    // May be null; the steps below that need the view, the router or the link test for it and are
    // skipped when it is absent.
    TripMenu* view = manager.tripMenu.Get();

    if (Object* area = canvas->FindPath("Globe")) AddGlobeTouchAreas(scene, area, catalogue);

    if (VideoOrScene* router = manager.VideoOrScene.Get(); router != nullptr && view != nullptr)
        if (Object* media = view->buttonVideo.Get()) {
            router->buttonImage = media->FindPath("Icon")->Find<engine::Image>();
            router->textButton = media->FindPath("Text/Caption")->Find<engine::Text>();
        }

    if (OpenLink* link = manager.openLink.Get()) {
        link->mapTrip = rt.GetResources().FindAsset<Trip>(TripMenu::kSpecialTrip);
        Handle<OpenLink> opens = link;
        // The video/site pop-up's banner leads to the trip's site as the info button does.
        if (VideoOrScene* router = manager.VideoOrScene.Get())
            if (Object* site = router->popUpInfoSite.Get(); site != nullptr && site->Find<engine::Button>() == nullptr)
                ui::Tappable(site)->onClick.Add([opens] { if (opens) opens->DirectLink(); });
        if (view != nullptr) {
            // The button component was added by Control when the view was built, so it is there to
            // be found.
            if (Object* info = view->buttonInfo.Get())
                info->Find<engine::Button>()->onClick.Add([opens] { if (opens) opens->DirectLink(); });
            if (Object* map = view->GetObject().FindPath("Map"))
                map->Find<engine::Button>()->onClick.Add([opens] { if (opens) opens->OpenTripMap(); });
        }
    }
    if (view != nullptr)
        if (Object* share = view->GetObject().FindPath("Share")) {
            Handle<engine::ShareSheet> sheet = canvas->Find<engine::ShareSheet>();
            share->Find<engine::Button>()->onClick.Add([sheet] { if (sheet) sheet->Share(); });
        }

    // The no-content notice goes away when touched.
    if (Object* notice = canvas->FindPath("PopUp/FakePopUp"); notice != nullptr && notice->Find<engine::Button>() == nullptr)
        ui::Tappable(notice)->onClick.Add([h = Handle<Object>(notice)] { if (h) h->Deactivate(); });

    // Collected once as handles and copied into the callback, which outlives this function. A path
    // that is not found adds no group, and RebuildOptions skips a handle that has become empty.
    std::vector<Handle<DropMenu>> groups;
    for (const char* path : {"OptionsMenu/Scroll/List/Viagens", "OptionsMenu/Scroll/List/Cruzeiros"})
        if (Object* group = canvas->FindPath(path)) groups.emplace_back(group->Find<DropMenu>());
    catalogue.onTripsChanged.Add(manager.Id(), [groups] { RebuildOptions(groups); });
}
