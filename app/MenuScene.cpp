// The "Menu" scene: the globe screen with its header, the options menus and the other
// panels of the menu manager, the footer, the dimming layers, the loading cover, the alerts
// list, the catalogue manager and the media router.
//
// Sections: catalogue, canvas and header, panels, covers and router, wiring.
#include "app/MenuScene.h"

#include "app/ARScenes.h"
#include "app/MenuGlobe.h"
#include "app/MenuNews.h"
#include "app/MenuTrips.h"
#include "app/MenuLeads.h"
#include "app/MenuMedia.h"
#include "app/UiKit.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/AnimationController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/VerticalLayout.h"
#include "engine/ui/VideoPlayer.h"
#include "leads/Footer.h"
#include "leads/MenuSubscribe.h"
#include "net/WebAPI.h"
#include "media/VideoOrScene.h"
#include "news/AlertTemplate.h"
#include "news/NewsMenu.h"
#include "shell/DropMenu.h"
#include "shell/MenuBasic.h"
#include "shell/MenuManagment.h"
#include "shell/PopUp.h"
#include "shell/SceneUtilities.h"
#include "contact/OpenLink.h"
#include "trips/TripManager.h"
#include "trips/TripMenu.h"

#include <boost/json.hpp>

namespace {

using engine::Handle;
using engine::Object;
using engine::Vec2;

// In units of the 1080 by 1920 canvas. At that size a panel that leaves room for both bars is 1920
// - 180 - 160 = 1580 high.
constexpr float kHeader = 180;
constexpr float kFooter = 160;

// The lists are filled independently and keep the file's order and repeats; one name may stand in
// more than one of them.
struct Catalogue {
    std::vector<std::shared_ptr<Trip>> trips, cruises, alerts;
};

// The author's lists of the catalogue, by asset name; names that find no trip are skipped.
Catalogue ReadCatalogue(engine::Resources& resources) {
    Catalogue out;
    auto text = resources.ReadText("trips/catalogue.json");
    boost::system::error_code ec;
    // A missing file is parsed as empty text, which is not valid JSON, so it sets ec and ends in
    // the same warning as a syntax error. With an error code passed in, bad syntax does not throw.
    boost::json::value doc = boost::json::parse(text ? *text : std::string(), ec);
    // Valid JSON of another kind, such as a bare array, is turned away too, because the lookups
    // below call as_object().
    if (ec || !doc.is_object()) {
        engine::Log::Warning("trips/catalogue.json is missing or unreadable; the catalogue is empty");
        return out;
    }
    auto list = [&](const char* key, std::vector<std::shared_ptr<Trip>>& into) {
        // The key is tested first because at() throws on a missing one. A key whose value is not
        // an array gives null, and that list stays empty while the others still load.
        const boost::json::array* names = doc.as_object().if_contains(key) ? doc.at(key).if_array() : nullptr;
        if (names == nullptr) return;
        // Entries that are not strings are passed over one by one: in ["A", 5] the 5 is ignored
        // and "A" is still looked up.
        for (const auto& name : *names)
            if (name.is_string())
                if (auto trip = resources.FindAsset<Trip>(std::string(name.get_string()))) into.push_back(trip);
    };
    list("trips", out.trips);
    list("cruises", out.cruises);
    list("tripsToAlert", out.alerts);
    return out;
}

// A panel below the header that slides in from `direction`, inactive until opened.
MenuBase* AddPanel(Object* canvas, const std::string& name, MenuTypes type, engine::Vec3 direction, float bottom = 0) {
    // With the default bottom of 0 the panel runs down to the canvas's lower edge; callers pass
    // kFooter to leave the footer's strip free.
    Object* o = ui::Fill(canvas, name, 0, bottom, 0, kHeader);
    o->Deactivate();
    // Without this a touch on an empty part of the panel could reach what lies beneath it.
    ui::Picture(o, ui::kPanel)->catchesTouches = true;
    auto* slide = o->Add<Slide>();
    slide->slideDirection = direction;
    auto* panel = o->Add<MenuBase>();
    panel->type = type;
    panel->tween = slide;
    return panel;
}

// The bar takes the strip from 20 to 110 below the panel's top, 40 in from each side. Content that
// starts 130 down, like the scroll views, counts on this and keeps a gap of 20.
engine::Text* Title(Object* panel, const std::string& text) {
    Object* bar = ui::Node(panel, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-80, 90});
    return ui::Label(bar, "Text", text, 48, ui::kGold);
}

// A dimming layer with its fade-out state.
Object* AddShade(Object* canvas, const std::string& name) {
    // The layer covers what was added to the canvas before it and lies under what comes after, so
    // the place of the call decides what is dimmed.
    Object* o = ui::Fill(canvas, name);
    o->Deactivate();
    ui::Picture(o, ui::kShade)->catchesTouches = true;
    o->Add<engine::CanvasGroup>();
    auto* animation = o->Add<engine::AnimationController>();
    // Just the way out is animated, over 0.2 from 1 to 0; no state is added for fading in.
    animation->AddState(engine::AnimationState::Fade("Fade_Out", 0.2, 1, 0));
    return o;
}

// A row of buttons along the bottom of a panel, one per caption, side by side.
std::vector<engine::Button*> ButtonRow(Object* panel, const std::vector<std::pair<std::string, std::string>>& buttons) {
    // In each pair the first text names the object and the second is its caption. The result keeps
    // the order of the input, which lets the wiring pick buttons by index.
    Object* row = ui::Node(panel, "Buttons", {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-80, 120});
    std::vector<engine::Button*> out;
    const float n = static_cast<float>(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const float at = static_cast<float>(i);
        // Each button gets an equal share of the row less 20. With three buttons the second is
        // anchored from 1/3 to 2/3; in a row 1000 wide that is 333 - 20 = 313, with 20 between
        // neighbours. An empty list never gets here, so n is not 0 in the division.
        Object* b = ui::Node(row, buttons[i].first, {at / n, 0}, {(at + 1) / n, 1}, {0.5f, 0.5f}, {0, 0}, {-20, 0});
        ui::Picture(b, ui::kNight);
        ui::Label(b, "Caption", buttons[i].second, 34, ui::kGold);
        out.push_back(ui::Tappable(b));
    }
    return out;
}

// One collapsible group of the options list, with its header toggle and arrow.
DropMenu* AddGroup(Object* list, const std::string& name, const std::string& caption,
                   const std::vector<std::shared_ptr<Trip>>& trips, bool isCruise) {
    // The group and the list around it both fit their height to their children, so a group that
    // grows pushes the next one down.
    Object* group = ui::Node(list, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 110});
    group->Add<engine::VerticalLayout>()->fitHeight = true;
    // BuildMenuScene finds this child by the name "Header" to reach its ToggleSprite, so the name
    // must change in both places or in neither.
    Object* header = ui::Node(group, "Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 110});
    ui::Picture(header, ui::kNight);
    ui::Label(header, "Caption", caption, 44, ui::kGold);
    header->Add<engine::Toggle>();
    Object* arrow = ui::Node(header, "Arrow", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-60, 0}, {48, 48});
    auto* arrowImage = ui::Picture(arrow, ui::kGold, "icons/arrow.png");
    auto* arrowSprite = header->Add<ToggleSprite>();
    arrowSprite->dropMenuArrow = arrowImage;

    auto* drop = group->Add<DropMenu>();
    // Set before the options are added, since AddTripOptions is handed the DropMenu and may read
    // it.
    drop->isCruise = isCruise;
    AddTripOptions(*drop, trips);
    // The header's own arrow turns with each tap; a sibling that opens turns it back.
    header->Find<engine::Toggle>()->onValueChanged.Add([h = Handle<DropMenu>(drop), a = Handle<ToggleSprite>(arrowSprite)](bool) {
        if (DropMenu* d = h.Get()) d->ToggleUI();
        if (ToggleSprite* s = a.Get()) s->SetArrowSprite(false);
    });
    return drop;
}

}  // namespace

// The order of the steps carries meaning: objects created later on the canvas lie above earlier
// ones, and the manager, though created early, gets its fields near the end because they name
// objects made in between. A new panel belongs where its layer should be, not merely beside
// similar code.
void BuildMenuScene(engine::Scene& scene) {
    engine::Runtime& rt = engine::Runtime::Current();
    const Catalogue catalogue = ReadCatalogue(rt.GetResources());

    // --- catalogue (before the options groups, which read it when created) ---
    Object* tripsObject = scene.CreateRoot("Trips");
    auto* tripManager = tripsObject->Add<TripManager>();
    // The vectors are copied but hold shared pointers, so the manager and the options groups
    // further down work on the same Trip objects.
    tripManager->trips = catalogue.trips;
    tripManager->cruises = catalogue.cruises;
    tripManager->tripsToAlert = catalogue.alerts;
    // The alerts list starts before the menu manager, so the trips' alerts come before the
    // welcome alert; its rows go into the news panel.
    auto* newsMenu = scene.CreateRoot("AlertsList")->Add<NewsMenu>();
    // These get roots of their own, outside the canvas, so switching a panel on or off does not
    // touch them.
    scene.CreateRoot("Managers")->Add<AnalyticsManager>();
    scene.CreateRoot("AnalyticsDevices")->Add<AnalyticsDevices>();
    scene.CreateRoot("Input")->Add<engine::UiInput>();
    scene.CreateRoot("WebAPI")->Add<net::WebAPI>();
    scene.CreateRoot("MobileBack")->Add<MobileBack>();

    // --- canvas and header ---
    Object* canvas = ui::ScreenCanvas(scene, {1080, 1920});
    canvas->Add<engine::ShareSheet>();
    // Sits on the canvas itself, which stays active while the manager's panels below it come and
    // go.
    auto* manager = canvas->Add<MenuManagment>();

    // The first child of the canvas, so the panels, which share its area below the header, cover
    // it when they open.
    Object* globe = ui::Fill(canvas, "Globe", 0, 0, 0, kHeader);
    ui::Label(globe, "Hint", "Toque no menu para escolher um destino", 40, ui::kGold);
    AddGlobe(scene, globe);
    AddARButton(globe);

    Object* header = ui::Node(canvas, "Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeader});
    ui::Picture(header, ui::kNight);
    ui::Label(header, "Title", "VELUNOR", 60, ui::kGold);
    Object* menuButton = ui::Node(header, "MenuButton", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {90, 0}, {110, 110});
    manager->menuImage = ui::Picture(menuButton, ui::kWhite, "icons/menu.png");
    manager->menuButton = ui::Tappable(menuButton);
    // Index 0 is the menu icon, the same picture the button starts with, and index 1 the back
    // arrow. Swapping them would swap the two states.
    manager->barMenuAndArrow = {engine::Sprite{"icons/menu.png"}, engine::Sprite{"icons/back.png"}};
    Object* bell = ui::Node(header, "Bell", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-90, 0}, {110, 110});
    manager->bellImage = ui::Picture(bell, ui::kWhite, "icons/bell.png");
    // The same arrangement as above: the plain bell, shown at the start, comes first and the alert
    // version second.
    manager->bellSprites = {engine::Sprite{"icons/bell.png"}, engine::Sprite{"icons/bell-alert.png"}};
    auto* bellButton = ui::Tappable(bell);

    // --- panels ---
    MenuBase* options = AddPanel(canvas, "OptionsMenu", MenuTypes::OptionsMenu, {-1, 0, 0}, kFooter);
    Title(&options->GetObject(), "Destinos");
    // The wiring at the end goes by position: index 0 is the favourites button, index 1 the 2019
    // menu and the last one the newsletter. A new button has to go between them with those indices
    // checked.
    const auto optionsButtons = ButtonRow(&options->GetObject(), {{"Favorites", "FAVORITOS"},
                                                                 {"OptionsMenu2019", "DESTINOS 2019"},
                                                                 {"Newsletter", "NEWSLETTER"}});
    // The bottom inset of 160 clears the button row, which reaches from 20 to 140, and leaves a
    // gap of 20.
    Object* view = ui::Fill(&options->GetObject(), "Scroll", 40, 160, 40, 130);
    auto* scroll = view->Add<engine::ScrollView>();
    Object* list = ui::Node(view, "List", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* listLayout = list->Add<engine::VerticalLayout>();
    listLayout->fitHeight = true;
    listLayout->spacing = 12;
    scroll->content = list->Find<engine::UiRect>();
    DropMenu* tripsGroup = AddGroup(list, "Viagens", "VIAGENS", catalogue.trips, false);
    DropMenu* cruisesGroup = AddGroup(list, "Cruzeiros", "CRUZEIROS", catalogue.cruises, true);
    // Each group is given the other and the other's arrow, so that opening one can act on both.
    // The links run both ways, so they can be set only once both groups exist.
    tripsGroup->otherDropMenu = {cruisesGroup};
    // Dereferenced without a test, as AddGroup has just created this child with its ToggleSprite.
    tripsGroup->toggleSprite = {cruisesGroup->GetObject().FindPath("Header")->Find<ToggleSprite>()};
    cruisesGroup->otherDropMenu = {tripsGroup};
    cruisesGroup->toggleSprite = {tripsGroup->GetObject().FindPath("Header")->Find<ToggleSprite>()};

    // Later siblings draw above and take touches first: the second options menu opens over the
    // first, the favourites over either, a trip over the list it was chosen from.
    MenuBase* options2019 = AddPanel(canvas, "OptionsMenu2019", MenuTypes::OptionsMenu2019, {-1, 0, 0}, kFooter);
    Title(&options2019->GetObject(), "Destinos 2019");
    // No 2019 button in its own menu. Favourites is still first and the newsletter still last, so
    // one loop can wire both rows.
    const auto options2019Buttons = ButtonRow(&options2019->GetObject(), {{"Favorites", "FAVORITOS"},
                                                                         {"Newsletter", "NEWSLETTER"}});
    MenuBase* favorites = AddPanel(canvas, "Favorites", MenuTypes::Favorites, {1, 0, 0}, kFooter);
    Title(&favorites->GetObject(), "Favoritos");

    TripMenu* tripMenu = AddTripView(canvas, kHeader, kFooter);
    // The trip view is itself a MenuBase; this second pointer lets it stand in the manager's list
    // of menus, while tripMenu keeps access to its own members.
    MenuBase* tripView = tripMenu;

    // Created after the trip view, so the months open above the trip they belong to.
    MenuBase* month = AddPanel(canvas, "Month", MenuTypes::Month, {1, 0, 0}, kFooter);
    Title(&month->GetObject(), "Melhores meses");
    AddBestMonths(*month, *tripMenu);

    // No bottom inset, so this panel also takes the footer's strip; the footer comes later among
    // the siblings and would draw over it if both were active.
    MenuBase* news = AddPanel(canvas, "News", MenuTypes::News, {1, 0, 0});
    Title(&news->GetObject(), "Novidades");
    // The position given here matters only until AddNewsList moves the object into its scrolling
    // column, whose layout then places it.
    Object* alerts = ui::Node(&news->GetObject(), "Alerts", {0, 1}, {1, 1}, {0.5f, 1}, {0, -130}, {-80, 0});
    auto* alertsLayout = alerts->Add<engine::VerticalLayout>();
    alertsLayout->fitHeight = true;
    alertsLayout->spacing = 16;
    // The NewsMenu was created before the panel, to keep its place in the start order, so what it
    // needs from the panel is handed over here.
    newsMenu->t = alerts;
    // Captures nothing, so it can be called for new rows long after this function has returned.
    newsMenu->alertTemplate = [](Object& row) {
        auto* rect = row.Add<engine::UiRect>();
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {0, 150};
        ui::Picture(&row, ui::kNight);
        // The row grows with its description (the welcome alert runs over five lines); an
        // empty time text takes no room.
        auto* stack = row.Add<engine::VerticalLayout>();
        stack->fitHeight = true;
        // Room for the logo, whose centre lies 65 left of the description: 130 - 65 = 65 from the
        // row's edge. At 90 wide it spans 20 to 110 and leaves 20 before the text.
        stack->paddingLeft = 130;
        stack->paddingRight = 20;
        stack->paddingTop = stack->paddingBottom = 24;
        stack->spacing = 8;
        auto* fields = row.Add<AlertTemplate>();
        auto text = [&](const char* name, float size, engine::Color color) {
            auto* label = ui::Node(&row, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0})->Add<engine::Text>();
            label->fontSize = size;
            label->color = color;
            return label;
        };
        fields->description = text("Description", 34, ui::kWhite);
        fields->timeSpace = text("Time", 28, ui::kGold);
        // Held by the description, so that the row's layout leaves it where it is.
        Object* logo = ui::Node(&fields->description->GetObject(), "Logo", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {-65, 0}, {90, 90});
        fields->logo = ui::Picture(logo, ui::kGold, "icons/bell.png");
    };
    AddNewsList(*news, alerts);

    // Not made by AddPanel, because it is anchored to the bottom edge at a fixed height and
    // carries a Footer in place of a plain MenuBase.
    Object* footerObject = ui::Node(canvas, "Footer", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kFooter});
    footerObject->Deactivate();
    ui::Picture(footerObject, ui::kNight)->catchesTouches = true;
    auto* footerSlide = footerObject->Add<Slide>();
    footerSlide->slideDirection = {0, -1, 0};
    auto* footer = footerObject->Add<Footer>();
    // The same type as the newsletter and error dialogs. None of the three stands in
    // manager->menus; the manager reaches them through fields of their own.
    footer->type = MenuTypes::secondary;
    footer->tween = footerSlide;
    Object* monthButton = ui::Node(footerObject, "Months", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {360, 110});
    ui::Label(monthButton, "Caption", "MELHORES MESES", 34, ui::kGold);
    auto* monthTap = ui::Tappable(monthButton);

    // --- dialogs, covers and router ---
    // Each dialog lies above its dimming layer, and both above the panels and the footer, so
    // that the dialog's own buttons are what a touch reaches.
    Object* fade = AddShade(canvas, "Fade");
    MenuBase* newsletter = AddPanel(canvas, "Newsletter", MenuTypes::secondary, {0, -1, 0});
    Title(&newsletter->GetObject(), "Newsletter");
    // Only the send button is set here. The inputs come from AddMenuLeads, which runs at the end.
    auto* subscribe = newsletter->GetObject().Add<MenuSubscribe>();
    Object* send = ui::Node(&newsletter->GetObject(), "Send", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80}, {420, 120});
    ui::Picture(send, ui::kGold);
    ui::Label(send, "Caption", "ENVIAR", 44, ui::kNight);
    subscribe->buttonSendConfirm = ui::Tappable(send);
    Object* closeNewsletter = ui::Node(&newsletter->GetObject(), "Close", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-70, -70}, {100, 100});
    ui::Label(closeNewsletter, "X", "X", 48);
    auto* closeNewsletterButton = ui::Tappable(closeNewsletter);

    Object* fadeError = AddShade(canvas, "FadeErrorConection");
    // Comes after the newsletter and its shade, so a connection error raised while the newsletter
    // is open shows above it.
    MenuBase* error = AddPanel(canvas, "ErrorConection", MenuTypes::secondary, {0, -1, 0});
    Title(&error->GetObject(), "Sem conexão");
    // The bottom inset of 300 keeps the message 100 above the OK button, which reaches from 80 to
    // 200.
    ui::Label(ui::Fill(&error->GetObject(), "Message", 60, 300, 60, 200), "Text",
              "Não foi possível falar com o servidor. Verifique sua conexão e tente de novo.", 38);
    Object* closeError = ui::Node(&error->GetObject(), "Close", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80}, {420, 120});
    ui::Picture(closeError, ui::kGold);
    ui::Label(closeError, "Caption", "OK", 44, ui::kNight);
    auto* closeErrorButton = ui::Tappable(closeError);

    // Has no panel of its own here. Its place after the error dialog puts it over all the panels
    // and dialogs made so far.
    Object* fadeUrl = AddShade(canvas, "FadeUrl");

    // The holder stays active and has no picture; it is the child with the message that starts
    // hidden.
    Object* popUpHolder = ui::Fill(canvas, "PopUp");
    auto* popUp = popUpHolder->Add<PopUp>();
    Object* fakePopUp = ui::Node(popUpHolder, "FakePopUp", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 300});
    fakePopUp->Deactivate();
    ui::Picture(fakePopUp, ui::kNight);
    ui::Label(fakePopUp, "Text", "Conteúdo em breve", 42, ui::kGold);
    popUp->FakePopUp = fakePopUp;

    VideoOrScene* router = AddMediaRouter(canvas);
    Object* routerObject = &router->GetObject();
    // Added after the router's covers and before BuildMenuMedia's controls, so it lies above the
    // covers and below the progress panel and the close control.
    Object* site = ui::Node(routerObject, "PopUpInfoSite", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 220});
    site->Deactivate();
    ui::Picture(site, ui::kNight);
    ui::Label(site, "Text", "Conheça esta viagem no nosso site", 36, ui::kGold);
    site->Add<engine::CanvasGroup>();
    auto* siteAnimation = site->Add<engine::AnimationController>();
    siteAnimation->AddState(engine::AnimationState::Fade("HidePop-Site", 0.2, 1, 0));
    router->popUpInfoSite = site;
    router->animaPopUpSite = siteAnimation;
    router->videoSprite = {"icons/video.png"};
    router->threeDSprite = {"icons/3d.png"};
    // An empty handle is acceptable here: BuildMenuMedia then wires no press and still builds the
    // player.
    BuildMenuMedia(*router, tripMenu->buttonVideo.Get());

    // The last canvas child created in this function and, unlike the other covers, never
    // deactivated here. It therefore hides the whole canvas, header included, until code holding
    // manager->fakeLoading turns it off.
    Object* loading = ui::Fill(canvas, "FakeLoading");
    ui::Picture(loading, ui::kNight)->catchesTouches = true;
    ui::Label(loading, "Text", "VELUNOR", 72, ui::kGold);

    Object* linkObject = scene.CreateRoot("Links");
    auto* openLink = linkObject->Add<OpenLink>();

    // --- wiring ---
    manager->menus = {Handle<MenuBase>(), options, tripView, options2019};
    manager->newsMenu = news;
    manager->favoitesMenu = favorites;
    manager->newLetterMenu = newsletter;
    manager->monthMenu = month;
    manager->errorMenu = error;
    manager->footer = footer;
    manager->optionsMenuSlide = options->GetObject().Find<Slide>();
    manager->tripMenu = tripMenu;
    manager->VideoOrScene = router;
    manager->menuSubscribe = subscribe;
    manager->openLink = openLink;
    manager->newsAdd = newsMenu;
    manager->fakeLoading = loading;
    manager->fade = fade;
    manager->fadeUrl = fadeUrl;
    manager->fadeErrorConection = fadeError;
    // Each of these is the controller AddShade put on the matching layer, so a layer and its
    // animation have to be changed as a pair.
    manager->animaFade = fade->Find<engine::AnimationController>();
    manager->animaFadeURL = fadeUrl->Find<engine::AnimationController>();
    manager->animaErrorConection = fadeError->Find<engine::AnimationController>();

    // One handle is copied into each listener, and each tests it first, so a press that finds no
    // manager does nothing.
    Handle<MenuManagment> m = manager;
    manager->menuButton->onClick.Add([m] { if (m) m->ToggleCurrentMenu(); });
    bellButton->onClick.Add([m] { if (m) m->OpenNewsMenu(); });
    closeNewsletterButton->onClick.Add([m] { if (m) m->CloseSubscribe(); });
    closeErrorButton->onClick.Add([m] { if (m) m->CloseErrorConection(); });
    monthTap->onClick.Add([m] { if (m) m->OpenMonth(); });
    for (const auto& row : {optionsButtons, options2019Buttons}) {
        // The favourites and the 2019 menu open over the options, so a tap that comes while such
        // an opening is under way is dropped. The newsletter lies above its own dimming layer and
        // has no such test.
        row[0]->onClick.Add([m] { if (m && !m->IsOpeningOverOptions()) m->OpenFavoritesMenu(); });
        row.back()->onClick.Add([m] { if (m) m->OpenSubscribe(); });
    }
    optionsButtons[1]->onClick.Add([m] { if (m && !m->IsOpeningOverOptions()) m->OpenMainMenu2019(); });
    WireTrips(scene, *manager, *tripManager);

    // Comes last because the manager is all it receives: the panels it adds to have to be
    // reachable through the fields set above.
    AddMenuLeads(*manager);
}
