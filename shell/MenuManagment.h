#pragma once
// MenuManagment::instance->ToggleCurrentMenu();   // the header's menu/back button and the back key
//
// The app shell's central component, on the menu canvas of the menu scene: the start-up
// sequence, the welcome alert, the menu state and its panels, the header's menu/back button
// and bell, the routing of a chosen trip into the trip view, the close sequences of the
// newsletter, error and video/site pop-ups, and loading scenes by build index.
#include <array>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ShareSheet.h"
#include "shell/MenuBase.h"
#include "shell/MenuTypes.h"
#include "shell/TweenAnimation.h"

namespace engine {
class UiRect;
class Button;
class Image;
class AnimationController;
}  // namespace engine
class Trip;
class TripMenu;
class VideoOrScene;
class MenuSubscribe;
class OpenLink;
class NewsMenu;

class MenuManagment : public engine::Component {
public:
    static inline engine::Handle<MenuManagment> instance;

    engine::Handle<engine::UiRect> canvasTransform;
    std::vector<engine::Handle<MenuBase>> menus;  // 1 options menu, 2 trip view, 3 options menu 2019
    engine::Handle<MenuBase> newsMenu;
    engine::Handle<MenuBase> favoitesMenu;
    engine::Handle<MenuBase> newLetterMenu;
    engine::Handle<MenuBase> popUrl;
    engine::Handle<MenuBase> monthMenu;
    engine::Handle<MenuBase> errorMenu;
    engine::Handle<MenuBase> footer;
    engine::Handle<Slide> optionsMenuSlide;
    engine::Handle<TripMenu> tripMenu;
    engine::Handle<::VideoOrScene> VideoOrScene;
    engine::Handle<MenuSubscribe> menuSubscribe;
    engine::Handle<OpenLink> openLink;
    engine::Handle<NewsMenu> newsAdd;
    engine::Handle<engine::ShareSheet> shareSheet;
    engine::Handle<engine::Object> fakeLoading;
    engine::Handle<engine::Object> fade;
    engine::Handle<engine::Object> fadeUrl;
    engine::Handle<engine::Object> fadeErrorConection;
    engine::Handle<engine::AnimationController> animaFade;
    engine::Handle<engine::AnimationController> animaFadeURL;
    engine::Handle<engine::AnimationController> animaErrorConection;
    std::vector<engine::Handle<engine::Object>> menusClose;
    engine::Handle<engine::Button> menuButton;
    engine::Handle<engine::Image> menuImage;
    engine::Handle<engine::Image> bellImage;
    std::array<engine::Sprite, 2> barMenuAndArrow;  // 0 menu bars, 1 back arrow
    std::array<engine::Sprite, 2> bellSprites;      // 0 plain bell, 1 unread alert
    MenuTypes currentMenu = MenuTypes::Main;
    bool activeNews = false;
    bool tripFromMainMenu = false;
    bool tripFromFavorites = false;
    bool AR = false;
    bool loadFavorites = false;
    bool videoFromMainMenu = false;

    void CheckFirstAlert();
    void LoadScene(int sceneToLoadIndex);
    engine::Routine ExtractObbDatasets(int indexScene);
    void OpenMainMenu();
    void OpenMainMenu2019();
    void OpenTripMenu(const std::shared_ptr<Trip>& trip, bool useFooter);
    void OpenTripMenuFromFavorites(const std::shared_ptr<Trip>& trip);
    void OpenTripMenuFromMain(const std::shared_ptr<Trip>& trip);
    void OpenFavoritesMenu();
    void OpenNewsMenu();
    void OpenSubscribe();
    void CloseSubscribe() { StartRoutine(IECloseSubscribe()); }
    engine::Routine IECloseSubscribe();
    void ClosePopUR() { StartRoutine(IEClosePopUR()); }
    engine::Routine IEClosePopUR();
    void OpenErrorConection();
    void CloseErrorConection() { StartRoutine(IECloseError()); }
    engine::Routine IECloseError();
    void OpenFooterMenu();
    void CloseFooter();
    void OpenMonth();
    void ToggleCurrentMenu();
    void OnMenuChange(bool enter);
    // The favourites or a trip still slide in over the options menus, whose entries are then
    // still uncovered: a second panel opened from them would stay up once back has closed the rest.
    bool IsOpeningOverOptions() const;

    // The welcome alert's text, with its two zero-width spaces.
    static const char* const kWelcomeAlert;

protected:
    void OnStarted() override { StartRoutine(StartUp()); }

private:
    engine::Routine StartUp();
    void SetMenuIcon(int sprite);
    // The state once the news panel closes over whatever is still open.
    void StateAfterNews(bool secondOptionsCounts);
    void ShareText(const std::shared_ptr<Trip>& trip);
    static bool IsActive(const engine::Handle<MenuBase>& panel);
    // Shown and still sliding in: its slide has not ended, so a toggle would only restart it.
    bool IsComingIn(const engine::Handle<MenuBase>& panel) const;
    // The panel that the state stands for; none for the globe alone and secondary states.
    engine::Handle<MenuBase> PanelOf(MenuTypes state) const;
    MenuBase* Menu(size_t index) const;
};
