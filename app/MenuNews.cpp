// The news list of the "Menu" scene's news panel: the scroll view, the item template (icon,
// title, description, picture in its frame, link icon, date), the retry item and the loader.
#include "app/MenuNews.h"

#include "app/UiKit.h"
#include "engine/ui/AspectFitter.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"
#include "news/INewsButton.h"
#include "news/INewsController.h"
#include "shell/MenuBase.h"

namespace {

using engine::Object;
using engine::Vec2;

constexpr float kPictureRatio = 16.0f / 9.0f;  // the placeholder's, until a picture comes

// A row of the item that its layout stretches to the item's width.
Object* Row(Object* parent, const std::string& name, float height) {
    // Anchors at x 0 and 1 with a width delta of 0 give the parent's full width, so the height is
    // the one size a caller chooses.
    return ui::Node(parent, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, height});
}

// Fills a bare object as one news item. The rows are created in the order they are stacked, and
// the parts that change from item to item are stored in the INewsButton, with their texts still
// empty.
void BuildNewsItem(Object& item) {
    auto* rect = item.Add<engine::UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 400};
    ui::Picture(&item, ui::kNight);
    auto* layout = item.Add<engine::VerticalLayout>();
    // The 400 above is a starting height; the layout fits the item to its rows. Two paddings of 28
    // and three gaps of 18 add 110 to the heights of the four rows.
    layout->fitHeight = true;
    layout->paddingLeft = layout->paddingRight = 32;
    layout->paddingTop = layout->paddingBottom = 28;
    layout->spacing = 18;
    auto* fields = item.Add<INewsButton>();
    fields->blogIcon = {"icons/blog.png"};
    fields->instagramIcon = {"icons/photo.png"};

    Object* header = Row(&item, "Header", 80);
    fields->icon = ui::Picture(ui::Node(header, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {72, 72}), ui::kGold);
    // Shifted by 50 and narrowed by 100, the title runs from 100 to the right edge, which clears
    // the 72 wide icon by 28.
    Object* title = ui::Node(header, "Title", {0, 0}, {1, 1}, {0.5f, 0.5f}, {50, 0}, {-100, 0});
    fields->title = ui::Label(title, "Text", "", 44, ui::kGold);

    Object* description = Row(&item, "Description", 60);
    // The text sits on the row itself and not on a child, so the same object is the layout's row
    // and the tap target.
    auto* text = description->Add<engine::Text>();
    text->fontSize = 34;
    text->color = ui::kWhite;
    fields->description = text;
    fields->buttonText = ui::Tappable(description);

    // The height of 0 is a placeholder: the fitter derives it from the width, so a row 900 wide
    // becomes 900 / (16 / 9) = 506.25 high.
    Object* frame = Row(&item, "PictureFrame", 0);
    auto* frameFit = frame->Add<engine::AspectFitter>();
    frameFit->mode = engine::AspectMode::WidthControlsHeight;
    frameFit->aspectRatio = kPictureRatio;
    Object* picture = ui::Fill(frame, "Picture");
    auto* raw = picture->Add<engine::RawImage>();
    // A fitter of its own lets the picture take another ratio than the frame and still lie inside
    // it.
    auto* pictureFit = picture->Add<engine::AspectFitter>();
    pictureFit->mode = engine::AspectMode::FitInParent;
    pictureFit->aspectRatio = kPictureRatio;
    fields->rimg = raw;

    Object* footer = Row(&item, "Footer", 64);
    // The mirror of the title: the date ends 100 before the right edge, where the link icon has
    // its 64.
    fields->date = ui::Label(ui::Node(footer, "Date", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-50, 0}, {-100, 0}), "Text", "", 30, ui::kGold);
    Object* link = ui::Node(footer, "Link", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {64, 64});
    link->Deactivate();
    fields->linkImage = ui::Picture(link, ui::kGold, "icons/link.png");
    fields->buttonLink = ui::Tappable(link);
}

// Stores its parts in no component, unlike BuildNewsItem, so a user of the item reaches the button
// through its children. With no layout the height stays 300: the message takes 30 to 150 from the
// top, the button 160 to 270.
void BuildRetryItem(Object& item) {
    auto* rect = item.Add<engine::UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 300};
    ui::Picture(&item, ui::kNight);
    ui::Label(ui::Node(&item, "Message", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 120}), "Text",
              "Não foi possível carregar as novidades. Verifique sua conexão.", 34);
    Object* retry = ui::Node(&item, "Retry", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {460, 110});
    ui::Picture(retry, ui::kGold);
    ui::Label(retry, "Caption", "TENTAR DE NOVO", 38, ui::kNight);
    ui::Tappable(retry);
}

}  // namespace

void AddNewsList(MenuBase& newsPanel, engine::Object* alerts) {
    Object* panel = &newsPanel.GetObject();
    // The insets are left, bottom, right and top. The 130 clears the panel's title bar, which ends
    // 110 below the top edge.
    Object* view = ui::Fill(panel, "NewsScroll", 40, 40, 40, 130);
    auto* scroll = view->Add<engine::ScrollView>();
    Object* column = ui::Node(view, "Column", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* columnLayout = column->Add<engine::VerticalLayout>();
    columnLayout->fitHeight = true;
    columnLayout->spacing = 24;
    // The column, not the news list, is the content, so alerts and news scroll as one.
    scroll->content = column->Find<engine::UiRect>();
    if (alerts != nullptr) {
        // The object itself moves, so references the caller has given out to the alerts list stay
        // good.
        alerts->SetParent(column);
        alerts->SetSiblingIndex(0);
    }
    Object* items = ui::Node(column, "NewsList", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* itemsLayout = items->Add<engine::VerticalLayout>();
    itemsLayout->fitHeight = true;
    itemsLayout->spacing = 24;

    // A child of the panel and not of the column, so it keeps its place at the bottom while the
    // list scrolls.
    Object* loader = ui::Node(panel, "Loader", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {600, 90});
    loader->Deactivate();
    ui::Picture(loader, ui::kNight);
    ui::Label(loader, "Text", "Carregando novidades...", 34, ui::kGold);

    auto* list = view->Add<INewsController>();
    // The templates are functions that fill an object they are given, not objects to be copied.
    list->newsItemTemplate = BuildNewsItem;
    list->internetErrorItemTemplate = BuildRetryItem;
    list->newsListContent = items;
    list->loader = loader;
    scroll->onValueChanged.Add(list->Id(), [h = engine::Handle<INewsController>(list)](Vec2 position) {
        if (INewsController* l = h.Get()) l->OnScrolling(position);
    });
}
