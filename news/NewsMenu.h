#pragma once
// newsMenu->AddNew("<b>Bem-vindo</b> ...", "");   // appends one alert row
//
// The alerts list of the news panel: a row per trip the catalogue announces, listed when it
// starts, then the rows added by AddNew, in call order. Nothing removes rows.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"

class NewsMenu : public engine::Component {
public:
    engine::Resources::Template alertTemplate;
    engine::Handle<engine::Object> t;  // where the rows go, in order

    void AddNew(const std::string& description, const std::string& timeSpace);

protected:
    void OnStarted() override;

private:
    engine::Object* PlaceRow(const std::string& description, const std::string& timeSpace);
};

// Slides its object horizontally out of the screen and back in.
class BlogTweenAnim : public engine::Component {
public:
    engine::Vec3 startingPos;

    void TakeOut();
    void BringIn();

protected:
    void OnStarted() override { startingPos = GetObject().WorldPosition(); }
};
