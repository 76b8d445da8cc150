/*
 * Loads the news feed and lists it page by page. Refresh starts a request, and its answer comes to
 * OnNews, which either replaces the rows with page 0 or adds a retry item whose button calls
 * Refresh again. Scrolling past an end leads to Refresh or ChangeListPage. The refreshing flag
 * spans the whole round trip, so one request runs at a time.
 */
#include "news/INewsController.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/VerticalLayout.h"
#include "net/WebAPI.h"
#include "news/INewsButton.h"

void INewsController::Refresh() {
    if (refreshing) return;
    net::WebAPI* api = net::WebAPI::Instance();
    // Checked before the flag is set; a return after it would leave refreshing true and block
    // later reloads.
    if (api == nullptr) return;
    refreshing = true;
    currentIndex = 0;
    if (engine::Object* busy = loader.Get()) busy->Activate();
    // The answer may come after this list is gone, so the callback resolves a handle instead of
    // using this.
    engine::Handle<INewsController> self = this;
    api->GetINews([self](std::vector<std::shared_ptr<INews>> items, bool) {
        // Items from the stored copies are listed like fresh ones.
        if (INewsController* list = self.Get()) list->OnNews(std::move(items));
    });
}

void INewsController::OnNews(std::vector<std::shared_ptr<INews>> items) {
    if (engine::Object* busy = loader.Get()) busy->Deactivate();
    iNewsList = std::move(items);
    if (!iNewsList.empty()) {
        // The old rows go before page 0 is placed, since InstantiatePostItems only appends.
        CleanINewsListContent();
        InstantiatePostItems(0);
    } else {
        // What was listed stays; the retry item goes below it.
        ShowRetryItem();
    }
    // Cleared last, so a Refresh triggered while the rows are being placed is ignored.
    refreshing = false;
}

void INewsController::ShowRetryItem() {
    engine::Object* content = newsListContent.Get();
    // A retry item already in the list is enough, so repeated empty answers add no second one.
    if (internetErrorItemObject || content == nullptr || !internetErrorItemTemplate) return;
    engine::Object* retry = GetRuntime().Instantiate(internetErrorItemTemplate, content, "InternetErrorItem");
    internetErrorItemObject = retry;
    if (retry == nullptr) return;
    if (auto* button = retry->FindInChildren<engine::Button>(true)) {
        engine::Handle<INewsController> self = this;
        button->onClick.Add(Id(), [self] {
            if (INewsController* list = self.Get()) list->Refresh();
        });
    }
    RebuildList();
}

// Moves one page on or back within the feed already loaded, without a request unless it goes back
// past the first page.
void INewsController::ChangeListPage(bool isNext) {
    if (iNewsList.empty()) return;
    const int64_t count = static_cast<int64_t>(iNewsList.size());
    if (isNext) {
        // With 25 items and 10 a page, page 1 may advance as 20 < 25, but page 2 stops as 30 >=
        // 25. The 64-bit product cannot overflow.
        if ((int64_t(currentIndex) + 1) * maxItems >= count) return;
        ++currentIndex;
    } else {
        --currentIndex;
    }
    // Going back from page 0 gives -1, which stands for a reload.
    if (currentIndex < 0) Refresh();
    else InstantiatePostItems(currentIndex);
}

// Appends the rows of one page; the last may be short: index 2 of 25 items places items 20 to 24.
// An index past the end places nothing.
void INewsController::InstantiatePostItems(int32_t index) {
    engine::Object* content = newsListContent.Get();
    const int64_t count = static_cast<int64_t>(iNewsList.size());
    if (iNewsList.empty() || int64_t(index) * maxItems >= count || content == nullptr || !newsItemTemplate) return;
    const int64_t end = std::min<int64_t>((int64_t(index) + 1) * maxItems, count);
    engine::Handle<INewsController> self = this;
    for (int64_t i = int64_t(index) * maxItems; i < end; ++i) {
        engine::Object* item = GetRuntime().Instantiate(newsItemTemplate, content, "NewsItem");
        // A row that could not be made is skipped, and the rest of the page is still listed.
        if (item == nullptr) continue;
        if (auto* button = item->FindInChildren<INewsButton>(true)) button->Setup(iNewsList[size_t(i)], self);
        else engine::Log::Warning("The news item template has no INewsButton");
    }
    RebuildList();
}

void INewsController::CleanINewsListContent() {
    engine::Object* content = newsListContent.Get();
    if (content == nullptr) return;
    // Hidden at once, so the layout no longer counts them; gone at the end of the frame.
    for (size_t i = content->ChildCount(); i-- > 0;) {
        engine::Object* child = content->Child(i);
        child->Deactivate();
        GetRuntime().Destroy(child);
    }
    // ShowRetryItem tests this handle, so it must be empty before a new retry item can appear.
    internetErrorItemObject.Reset();
}

// Positions strictly between the two thresholds do nothing, which leaves ordinary scrolling and
// tiny overshoots alone.
void INewsController::OnScrolling(engine::Vec2 value) {
    if (value.y >= kReloadAt) Refresh();
    else if (value.y <= kNextPageAt) ChangeListPage(true);
}

// Climbs from the content through each parent that has a VerticalLayout and rebuilds from the
// highest one reached.
void INewsController::RebuildList() {
    // The outermost layout holding the list, so the content's height follows at once.
    engine::Object* top = newsListContent.Get();
    if (top == nullptr) return;
    while (top->GetParent() != nullptr && top->GetParent()->Find<engine::VerticalLayout>() != nullptr) top = top->GetParent();
    engine::RebuildLayoutNow(*top);
}
