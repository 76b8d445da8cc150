/*
 * Keeps currentMenu in step with the panels that slide in and out, and changes the header icon and
 * footer along with it. The opening methods toggle a panel and record the new state;
 * ToggleCurrentMenu steps back from that state, with tripFromMainMenu and tripFromFavorites
 * choosing where a trip returns to. It also disables the header button, which OnMenuChange enables
 * again. The pop-ups close in routines that wait between their steps. StartUp has to run first,
 * because it sets the instance through which other components reach the manager.
 */
#include "shell/MenuManagment.h"

#include "contact/OpenLink.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/UsageEvents.h"
#include "engine/ui/AnimationController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/VideoPlayer.h"
#include "leads/MenuSubscribe.h"
#include "media/VideoOrScene.h"
#include "news/NewsMenu.h"
#include "shell/SettingsKeys.h"
#include "trips/Trip.h"
#include "trips/TripMenu.h"

namespace {
constexpr int kMenuBars = 0, kBackArrow = 1;

// "Toggle X": ToggleMenu with the panel's own footer choice. Returns whether it opened.
bool Toggle(const engine::Handle<MenuBase>& panel) {
    // False means that the panel went out, but also that it is missing or has no motion, so
    // callers cannot tell these apart.
    MenuBase* p = panel.Get();
    return p != nullptr && p->ToggleMenu(p->usefooter);
}

// "Slide X out": the panel's motion goes out directly, whatever the panel's state.
void SlideOut(const engine::Handle<MenuBase>& panel) {
    MenuBase* p = panel.Get();
    if (p == nullptr) return;
    // MenuBase::OnCreated normally finds the motion; a panel that has not got that far is looked
    // up here. Since isOpen is not tested, GoOut is called on a panel still coming in too.
    if (!p->tween) p->tween = p->GetObject().Find<TweenAnimation>();
    if (TweenAnimation* t = p->tween.Get()) t->GoOut();
}

void Hide(const engine::Handle<engine::Object>& o) {
    if (engine::Object* object = o.Get()) object->Deactivate();
}
void Show(const engine::Handle<engine::Object>& o) {
    if (engine::Object* object = o.Get()) object->Activate();
}
void Play(const engine::Handle<engine::AnimationController>& controller, const char* state) {
    if (engine::AnimationController* c = controller.Get()) c->Play(state);
}
}  // namespace

// U+200B after "turismo de" and at the very end.
const char* const MenuManagment::kWelcomeAlert =
    "<b>Bem-vindo</b> ao <b>Velunor.</b><br> <br> A <b> CALVORA </b >, ag\u00eancia especializada em turismo "
    "de\u200b luxo com mais de 30 anos de expertise, lan\u00e7a a nova <b> VELUNOR </b>.\u200b";

bool MenuManagment::IsActive(const engine::Handle<MenuBase>& panel) {
    // Reads the panel's own switch, so a hidden parent does not make it count as closed.
    const MenuBase* p = panel.Get();
    return p != nullptr && p->GetObject().IsActiveSelf();
}

bool MenuManagment::IsComingIn(const engine::Handle<MenuBase>& panel) const {
    const MenuBase* p = panel.Get();
    if (p == nullptr || !p->GetObject().IsActiveSelf()) return false;
    const TweenAnimation* t = p->tween.Get();
    // A running tween alone is not enough: with isOpen already true the panel does not count as
    // coming in.
    return t != nullptr && !t->isOpen && GetRuntime().GetTweens().IsTweening(p->GetObject());
}

engine::Handle<MenuBase> MenuManagment::PanelOf(MenuTypes state) const {
    switch (state) {
        // An index past the end of menus gives an empty handle, for which IsComingIn answers
        // false.
        case MenuTypes::OptionsMenu: return Menu(1);
        case MenuTypes::TripView: return Menu(2);
        case MenuTypes::OptionsMenu2019: return Menu(3);
        case MenuTypes::Favorites: return favoitesMenu;
        case MenuTypes::News: return newsMenu;
        case MenuTypes::Month: return monthMenu;
        default: return {};
    }
}

bool MenuManagment::IsOpeningOverOptions() const {
    return IsComingIn(favoitesMenu) || IsComingIn(PanelOf(MenuTypes::TripView));
}

MenuBase* MenuManagment::Menu(size_t index) const { return index < menus.size() ? menus[index].Get() : nullptr; }

void MenuManagment::SetMenuIcon(int sprite) {
    // The index is not checked, so pass only kMenuBars or kBackArrow.
    if (engine::Image* image = menuImage.Get()) image->sprite = barMenuAndArrow[sprite];
}

void MenuManagment::ShareText(const std::shared_ptr<Trip>& trip) {
    // A null trip clears the text, so the link of an earlier trip is not shared by mistake.
    if (engine::ShareSheet* sheet = shareSheet.Get()) sheet->text = trip ? trip->linkInfo : std::string();
}

engine::Routine MenuManagment::StartUp() {
    // Set before the AR return below, so the manager can be reached in that scene as well.
    instance = this;
    canvasTransform = GetObject().Find<engine::UiRect>();
    auto& settings = engine::Settings::Current();
    // Clears the stored login once: the flag goes from 0 to 1 at the end of the block, and later
    // starts skip it.
    if (settings.ReadInt(SettingsKeys::kRemoveLogin) == 0) {
        settings.WriteInt(SettingsKeys::kLoginOK, 0);
        settings.WriteText(SettingsKeys::kUserName, "");
        settings.WriteText(SettingsKeys::kUserEmail, "");
        settings.WriteInt(SettingsKeys::kRemoveLogin, 1);
    }
    if (AR) co_return;
    shareSheet = GetObject().Find<engine::ShareSheet>();
    // OpenNewsMenu writes 1 to kFirstAlert, so the welcome is added again at each start until the
    // news button has been used.
    if (settings.ReadInt(SettingsKeys::kFirstAlert) == 0 && bellImage) CheckFirstAlert();

    if (MenuBase* options = Menu(1)) options->ToggleMenu(true);
    currentMenu = MenuTypes::OptionsMenu;
    co_await engine::Seconds(0.5);

    if (MenuBase* options = Menu(1)) {
        // If the first slide has not set isOpen within the half second, this toggle sends the
        // panel in again instead of out. SlideOut therefore follows and sends it out in both
        // cases.
        options->ToggleMenu(false);
        SlideOut(menus[1]);
    }
    SlideOut(footer);
    co_await engine::Seconds(0.5);

    loadFavorites = true;
    Hide(fakeLoading);
}

void MenuManagment::CheckFirstAlert() {
    if (engine::Image* bell = bellImage.Get()) bell->sprite = bellSprites[1];
    if (NewsMenu* news = newsAdd.Get()) news->AddNew(kWelcomeAlert, "");
}

void MenuManagment::LoadScene(int sceneToLoadIndex) { StartRoutine(ExtractObbDatasets(sceneToLoadIndex)); }

engine::Routine MenuManagment::ExtractObbDatasets(int indexScene) {
    Show(fakeLoading);
    // The short wait lets the cover reach the screen before the load begins.
    co_await engine::Seconds(0.1);
    GetRuntime().GetScenes().LoadNow(indexScene);
}

void MenuManagment::OpenMainMenu() {
    if (menus.size() > 1) Toggle(menus[1]);
    currentMenu = MenuTypes::OptionsMenu;
}

void MenuManagment::OpenMainMenu2019() {
    if (menus.size() > 3) Toggle(menus[3]);
    currentMenu = MenuTypes::OptionsMenu2019;
}

void MenuManagment::OpenTripMenu(const std::shared_ptr<Trip>& trip, bool useFooter) {
    // The trip is stored before the toggle, because the toggle may activate the panel and the view
    // should already have its trip by then.
    if (TripMenu* view = tripMenu.Get()) view->currentTrip = trip;
    if (MenuBase* panel = Menu(2)) panel->ToggleMenu(useFooter);
    // Set after the toggle: activating a panel can run MenuBase::OnEnabled, which writes the
    // panel's own type to currentMenu when it uses the footer.
    currentMenu = MenuTypes::TripView;
    ShareText(trip);
}

void MenuManagment::OpenTripMenuFromFavorites(const std::shared_ptr<Trip>& trip) {
    if (TripMenu* view = tripMenu.Get()) view->currentTrip = trip;
    if (MenuBase* panel = Menu(2)) panel->ToggleMenu(true);
    currentMenu = MenuTypes::TripView;
    if (OpenLink* link = openLink.Get()) link->linkInfo = trip ? trip->linkInfo : std::string();
    // The leading :: names the class, which the member of the same name hides here. With a null
    // trip the router is left as it was, while the link texts are cleared.
    if (::VideoOrScene* router = VideoOrScene.Get(); router && trip) router->CheckText(trip->videoName, trip->Destination);
    ShareText(trip);
    // Makes the next step back land in the favourites; ToggleCurrentMenu clears it there.
    tripFromFavorites = true;
}

void MenuManagment::OpenTripMenuFromMain(const std::shared_ptr<Trip>& trip) {
    if (TripMenu* view = tripMenu.Get()) view->currentTrip = trip;
    SetMenuIcon(kBackArrow);
    if (menus.size() > 2) Toggle(menus[2]);
    currentMenu = MenuTypes::TripView;
    ShareText(trip);
    if (OpenLink* link = openLink.Get()) link->linkInfo = trip ? trip->linkInfo : std::string();
    if (::VideoOrScene* router = VideoOrScene.Get(); router && trip) router->CheckText(trip->videoName, trip->Destination);
    // Makes the next step back land in Main with the menu bars icon, rather than in an options
    // menu.
    tripFromMainMenu = true;
}

void MenuManagment::OpenFavoritesMenu() {
    Toggle(favoitesMenu);
    currentMenu = MenuTypes::Favorites;
    engine::UsageEvents::Current().Send("Open_Favorites");
}

void MenuManagment::StateAfterNews(bool secondOptionsCounts) {
    // The first panel still open under the news decides the state.
    if (IsActive(monthMenu)) {
        currentMenu = MenuTypes::Month;
    } else if (IsActive(favoitesMenu)) {
        currentMenu = MenuTypes::Favorites;
    } else if (menus.size() > 2 && IsActive(menus[2])) {
        // Only the trip view toggles the footer here; the other branches leave it as it is.
        Toggle(footer);
        currentMenu = MenuTypes::TripView;
    } else if (secondOptionsCounts && menus.size() > 3 && IsActive(menus[3])) {
        currentMenu = MenuTypes::OptionsMenu2019;
    } else if (menus.size() > 1 && IsActive(menus[1])) {
        currentMenu = MenuTypes::OptionsMenu;
    } else {
        // With no panel left to go back to, the arrow changes to the bars. The branches above keep
        // the arrow.
        SetMenuIcon(kMenuBars);
        currentMenu = MenuTypes::Main;
    }
}

void MenuManagment::OpenNewsMenu() {
    // A second tap while the panel still comes in would leave it up with the state closed.
    if (activeNews && IsComingIn(newsMenu)) return;
    // One button both opens and closes the news. The activeNews flag, not the result of this
    // toggle, decides which half runs below.
    Toggle(newsMenu);
    if (engine::Image* bell = bellImage.Get()) bell->sprite = bellSprites[0];
    engine::Settings::Current().WriteInt(SettingsKeys::kFirstAlert, 1);
    if (activeNews) {
        activeNews = false;
        StateAfterNews(false);  // the news button does not look at the second options menu
    } else {
        activeNews = true;
        currentMenu = MenuTypes::News;
        SetMenuIcon(kBackArrow);
    }
    engine::UsageEvents::Current().Send("Open_NewsMenu");
}

void MenuManagment::OpenSubscribe() {
    const bool registered = engine::Settings::Current().ReadInt(SettingsKeys::kLoginOK) != 0;
    // The login flag changes only the name of the event; the same panel opens either way.
    engine::UsageEvents::Current().Send(registered ? "Open_NewsLetterMenu" : "Open_LoginMenu");
    Show(fade);
    Toggle(newLetterMenu);
}

engine::Routine MenuManagment::IECloseSubscribe() {
    Play(animaFade, "Fade_Out");
    SlideOut(newLetterMenu);
    // Gives the fade time to play, since hiding its object at once would cut it off.
    co_await engine::Seconds(0.2);
    Hide(fade);
    // Whatever state the send button was left in, the form can be sent again the next time it
    // opens.
    if (MenuSubscribe* subscribe = menuSubscribe.Get())
        if (engine::Button* send = subscribe->buttonSendConfirm.Get()) send->interactable = true;
}

void MenuManagment::OpenErrorConection() {
    Show(fadeErrorConection);
    if (MenuBase* panel = errorMenu.Get()) panel->ToggleMenu(false);
}

engine::Routine MenuManagment::IECloseError() {
    Play(animaErrorConection, "Fade_Out");
    SlideOut(errorMenu);
    co_await engine::Seconds(0.2);
    Hide(fadeErrorConection);
}

// Closes in stages: the fade and the pop-up animate, the video stops and is hidden, then the
// screen turns to portrait. The router is fetched again after the waits, because its object may be
// gone by then.
engine::Routine MenuManagment::IEClosePopUR() {
    ::VideoOrScene* router = VideoOrScene.Get();
    if (engine::AnimationController* c = animaFadeURL.Get(); c && c->GetObject().IsActiveSelf()) c->Play("Fade_Out");
    co_await engine::Seconds(0.1);
    if (router = VideoOrScene.Get(); router) Play(router->animaPopUpSite, "HidePop-Site");
    co_await engine::Seconds(0.2);
    if (router = VideoOrScene.Get(); router) {
        if (engine::VideoPlayer* player = router->videoPlayer.Get()) player->Stop();
        if (engine::RawImage* surface = router->rawImage.Get()) surface->GetObject().Deactivate();
        Hide(router->popUpInfoSite);
    }
    Hide(fadeUrl);
    auto& screen = GetRuntime().GetScreen();
    // Portrait has to be allowed again before it is requested, in case a landscape scene or video
    // ruled it out.
    screen.allowPortrait = true;
    screen.SetOrientation(engine::ScreenOrientation::Portrait);
    co_await engine::NextFrame();
    videoFromMainMenu = false;
    // MobileBack does not toggle a menu while this is true, so a back press during the earlier
    // stages leaves the panels alone.
    if (router = VideoOrScene.Get(); router) router->playingVideo = false;
    while (screen.Height() < screen.Width()) co_await engine::NextFrame();
    // The black backing stays until the turn has taken effect: at 1920 wide by 1080 high the loop
    // keeps waiting, at 1080 by 1920 it ends.
    if (router = VideoOrScene.Get(); router) Hide(router->blackbgImage);
}

void MenuManagment::OpenFooterMenu() {
    // This is a toggle, so a footer that is already open goes out.
    if (footer) Toggle(footer);
}

void MenuManagment::CloseFooter() {
    MenuBase* bar = footer.Get();
    // A footer that is disabled, or hidden by itself or a parent, is left untouched.
    if (bar != nullptr && bar->GetObject().IsActiveInTree() && bar->IsEnabled()) SlideOut(footer);
}

// The month panel is left through ToggleCurrentMenu, which returns to the trip view and toggles
// back the footer that slides out here.
void MenuManagment::OpenMonth() {
    currentMenu = MenuTypes::Month;
    Toggle(monthMenu);
    SlideOut(footer);
}

void MenuManagment::ToggleCurrentMenu() {
    // A press while the current panel still slides in would slide it in again under a state
    // that no longer names it, leaving it up with no way back; the press is dropped.
    if (IsComingIn(PanelOf(currentMenu))) return;
    // Comes after the early return, so a dropped press does not leave the button disabled with no
    // slide to enable it.
    if (engine::Button* button = menuButton.Get()) button->interactable = false;
    auto secondOptionsOrFirst = [&] {
        // The second options menu wins when both are active, because stepping back from it leads
        // on to the first.
        return menus.size() > 3 && IsActive(menus[3]) ? MenuTypes::OptionsMenu2019 : MenuTypes::OptionsMenu;
    };
    switch (currentMenu) {
        case MenuTypes::Main:
            // False is stored as the panel's footer choice, so the options menu opens without the
            // footer.
            if (MenuBase* options = Menu(1)) options->ToggleMenu(false);
            SetMenuIcon(kBackArrow);
            currentMenu = MenuTypes::OptionsMenu;
            break;
        case MenuTypes::OptionsMenu:
            SlideOut(footer);
            if (menus.size() > 1) Toggle(menus[1]);
            SetMenuIcon(kMenuBars);
            currentMenu = MenuTypes::Main;
            break;
        case MenuTypes::OptionsMenu2019:
            if (menus.size() > 3) Toggle(menus[3]);
            currentMenu = MenuTypes::OptionsMenu;
            break;
        case MenuTypes::TripView: {
            MenuBase* view = Menu(2);
            // A missing panel counts as closed. For a trip opened by OpenTripMenu both flags are
            // false, so the first branch picks an options menu. For one opened from the favourites
            // the first branch is skipped and the last sets Favorites. If both flags are set, the
            // favourites branch runs last and decides the state.
            const bool closed = !(menus.size() > 2 && Toggle(menus[2]));
            const bool viewFooter = view != nullptr && view->usefooter;
            bool acted = false;
            if (closed && !tripFromMainMenu && !tripFromFavorites) {
                if (viewFooter) SlideOut(footer);
                currentMenu = secondOptionsOrFirst();
                acted = true;
            }
            if (tripFromMainMenu) {
                SlideOut(footer);
                SetMenuIcon(kMenuBars);
                tripFromMainMenu = false;
                currentMenu = MenuTypes::Main;
                acted = true;
            }
            if (tripFromFavorites) {
                if (viewFooter) SlideOut(footer);
                tripFromFavorites = false;
                currentMenu = MenuTypes::Favorites;
                acted = true;
            }
            // No branch acted when the toggle opened the view instead of closing it, so the state
            // goes on naming the trip view.
            if (!acted) currentMenu = MenuTypes::TripView;
            break;
        }
        case MenuTypes::Favorites:
            Toggle(favoitesMenu);
            currentMenu = secondOptionsOrFirst();
            break;
        case MenuTypes::News:
            Toggle(newsMenu);
            // Without this, the next tap on the news button would slide the panel in but run the
            // closing half of OpenNewsMenu.
            activeNews = false;
            StateAfterNews(true);
            break;
        case MenuTypes::Month:
            Toggle(monthMenu);
            Toggle(footer);
            currentMenu = MenuTypes::TripView;
            break;
        default:
            break;  // the button stays non-interactable until a slide finishes
    }
}

// The argument is ignored. In the OptionsMenu state the slide's isOpen decides: a closed or
// missing slide turns the state into Main, which also settles the OptionsMenu that StartUp leaves
// behind. Other states stay as they are, and only the button is enabled.
void MenuManagment::OnMenuChange(bool) {
    if (currentMenu == MenuTypes::OptionsMenu) {
        const Slide* slide = optionsMenuSlide.Get();
        if (slide != nullptr && slide->isOpen) {
            currentMenu = MenuTypes::OptionsMenu;
            SetMenuIcon(kBackArrow);
        } else {
            currentMenu = MenuTypes::Main;
            SetMenuIcon(kMenuBars);
        }
    }
    if (engine::Button* button = menuButton.Get()) button->interactable = true;
}
