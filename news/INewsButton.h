#pragma once
// auto* item = row.Add<INewsButton>(); item->title = titleText; item->rimg = picture; ...
// item->Setup(news, controller);   // right after the item is placed
//
// One item of the news list: the source's icon, the title, a short description that a tap
// on it turns into the full one and back, the picture, the link button for items whose link
// is a web address, and how long ago the item was published, in Portuguese.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Resources.h"
#include "news/INews.h"

namespace engine {
class Button;
class Image;
class RawImage;
class Text;
struct Texture;
}  // namespace engine

class INewsController;

class INewsButton : public engine::Component {
public:
    std::shared_ptr<INews> newData;
    engine::Handle<INewsController> controller;
    engine::Sprite instagramIcon;
    engine::Sprite blogIcon;
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> description;
    engine::Handle<engine::Text> date;
    engine::Handle<engine::Button> buttonText;
    engine::Handle<engine::Button> buttonLink;
    int32_t maxChars = 40;
    // The picture; it has an aspect-ratio fitter, and so has its parent.
    engine::Handle<engine::RawImage> rimg;
    // The link icon; its object stays as the template has it unless the item has a web link.
    engine::Handle<engine::Image> linkImage;
    bool isShowingShorterText = false;

    void Setup(std::shared_ptr<INews> iNewsData, engine::Handle<INewsController> controller);
    void ShowText(bool isShorter);
    // "3 dias atrás", "Publicado Agora"... from the current UTC time, both as wall-clock values.
    std::string GetTimeSince(std::chrono::local_seconds objDateTime) const;

    // The short form of a photo caption: of its first maxChars + 1 characters (UTF-16
    // units), the letters, digits, numbers, symbols and white space, trimmed.
    static std::string KeepLettersAndSymbols(const std::string& text, int32_t maxChars);

private:
    // Fits the picture's view and its parent to the picture, and lays them out again.
    static void FitPicture(engine::RawImage& view, const engine::Texture& texture);
};
