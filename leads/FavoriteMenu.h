#pragma once
// list->Add<FavoriteMenu>()->favoriteTemplate = [](Object& item) { /* a picture and a button */ };
//
// The favourites panel's list: each time it is enabled it builds one item per favourite
// that an authored trip has, in the list's order, showing the trip's first picture (and its
// destination in the item's text, when it has one) and opening the trip when tapped; when
// disabled it destroys the items again.
#include <functional>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Object;
class ScrollView;
}  // namespace engine
class FavoriteManager;

class FavoriteMenu : public engine::Component {
public:
    engine::Handle<FavoriteManager> manager;
    // Builds one item, which carries a picture (an image), a button and perhaps a caption (a text).
    std::function<void(engine::Object&)> favoriteTemplate;
    engine::Handle<engine::ScrollView> scrollImagens;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};
