#pragma once
// auto* list = panel->Add<INewsController>();
// list->newsItemTemplate = BuildNewsItem; list->newsListContent = content; list->loader = spinner;
// scroll->onValueChanged.Add(list->Id(), [h = Handle<INewsController>(list)](Vec2 p) { h->OnScrolling(p); });
//
// The news list: asks WebAPI::GetINews for the merged feed when it starts and on every
// reload, and lists it ten items a page. Pulling the list past its top reloads it; pushing it
// past its bottom appends the next page. Pages are only ever appended; a reload clears the
// list when the feed it gets is not empty, and shows the retry item below what is listed when
// it is.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "news/INews.h"

namespace engine {
class RawImage;
}

class INewsController : public engine::Component {
public:
    std::vector<std::shared_ptr<INews>> iNewsList;
    engine::Resources::Template newsItemTemplate;  // carries an INewsButton
    engine::Handle<engine::Object> newsListContent;
    int32_t maxItems = 10;
    int32_t currentIndex = 0;
    engine::Handle<engine::Object> loader;
    engine::Resources::Template internetErrorItemTemplate;  // has a button
    engine::Handle<engine::Object> internetErrorItemObject;
    bool refreshing = false;

    // Reloads the feed; does nothing while a reload is under way.
    void Refresh();
    void ChangeListPage(bool isNext);
    void InstantiatePostItems(int32_t index);
    // Removes every item from the list, the retry item too.
    void CleanINewsListContent();
    // The list's normalised scroll position: y is 1 at the top and 0 at the bottom, and goes
    // past them while the list is pulled beyond its ends.
    void OnScrolling(engine::Vec2 value);

    // Bound to nothing; kept for the scene's author.
    void OpenINews(const INews&) {}
    void SetImage(engine::Handle<engine::RawImage>) {}
    void ClosePost() {}

    // The scroll thresholds, single-precision and inclusive.
    static constexpr float kReloadAt = 1.002f;
    static constexpr float kNextPageAt = -0.002f;

protected:
    void OnStarted() override { Refresh(); }

private:
    void OnNews(std::vector<std::shared_ptr<INews>> items);
    void ShowRetryItem();
    // Lays the list out at once, so its scroll position counts the items just placed.
    void RebuildList();
};
