// The registration panel's inputs, the favourites, the footer's heart and the contact panel
// of the "Menu" scene. MenuScene.cpp builds the panels themselves; this fills them in.
//
// Sections: authored trip ids, registration, favourites, footer heart, contact panel.
#include "app/MenuLeads.h"

#include <cmath>

#include <boost/json.hpp>

#include "app/UiKit.h"
#include "contact/ChatControllerFake.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/AnimationController.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayout.h"
#include "leads/FavoriteManager.h"
#include "leads/FavoriteMenu.h"
#include "leads/FavoriteOption.h"
#include "leads/Footer.h"
#include "leads/MenuSubscribe.h"
#include "shell/MenuManagment.h"
#include "trips/TripMenu.h"

namespace {

using engine::Handle;
using engine::Object;

const ui::Color kErrorInput = ui::Color::FromRgba32(0xF4B6B0FF);
const ui::Color kMark = ui::Color::FromRgba32(0xE8877CFF);
const ui::Color kCaptionBand = ui::Color::FromRgba32(0x0B1A2ECC);   // night, a little see-through

// --- authored trip ids ---

// The author's parallel lists of favourite trips and their server ids (the content server's
// "viagens" terms). A name that finds no trip drops its id with a warning.
void ReadTripIds(engine::Resources& resources, FavoriteManager& favorites) {
    const char* file = "favorites/trip-ids.json";
    const auto text = resources.ReadText(file);
    boost::system::error_code ec;
    // An absent file is parsed as empty text, which is a parse error, so root stays null. Absent,
    // malformed and wrongly shaped files thus all end at the one check below.
    const boost::json::value doc = boost::json::parse(text ? *text : std::string(), ec);
    const boost::json::object* root = ec ? nullptr : doc.if_object();
    const boost::json::array* names = root && root->if_contains("trips") ? root->at("trips").if_array() : nullptr;
    const boost::json::array* ids = root && root->if_contains("tripIds") ? root->at("tripIds").if_array() : nullptr;
    // The lists are matched by position, so with unequal lengths an id could land on the wrong
    // trip; nothing is taken then.
    if (names == nullptr || ids == nullptr || names->size() != ids->size()) {
        engine::Log::Warning(std::string(file) + " is missing or its two lists differ in length; no trip can be a favourite");
        return;
    }
    for (size_t i = 0; i < names->size(); ++i) {
        const auto* name = (*names)[i].if_string();
        const auto trip = name ? resources.FindAsset<Trip>(std::string(*name)) : nullptr;
        // as_int64 needs a value stored as a signed integer, so an id written as 12.0 or "12" is
        // skipped with a warning.
        if (!trip || !(*ids)[i].is_int64()) {
            engine::Log::Warning(std::string(file) + ": entry " + std::to_string(i) + " names no trip or has no id");
            continue;
        }
        // Both lists grow together, which keeps a trip and its id at the same index even after a
        // skipped entry: if the second of three is bad, the third goes to index 1 in both.
        favorites.trips.push_back(trip);
        favorites.tripIds.push_back(static_cast<int32_t>((*ids)[i].as_int64()));
    }
}

// --- registration ---

// A labelled text input; its object carries the background image and the field. A long text
// stays inside the box with its end in view, as typing goes on there: one line in a one-line
// field, the last lines in a field of many.
engine::InputField* AddInput(Object* parent, const std::string& name, const std::string& caption, float top,
                             float height, bool multiLine = false) {
    // top counts downwards from the parent's upper edge. The caption takes 56 units and the box
    // starts 60 below top, so an input at 220 with height 120 has its box from 280 to 400.
    Object* label = ui::Node(parent, name + "Label", {0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {0, 56});
    ui::Label(label, "Text", caption, 34, ui::kGold);
    Object* o = ui::Node(parent, name, {0, 1}, {1, 1}, {0.5f, 1}, {0, -top - 60}, {0, height});
    ui::Picture(o, ui::kWhite);
    auto* field = o->Add<engine::InputField>();
    engine::Text* shown = ui::Label(ui::Fill(o, "Margin", 24, 8, 24, 8), "Text", "", 40, ui::kNight);
    shown->wrap = multiLine;
    shown->keepEndInView = true;
    if (multiLine) shown->alignment = engine::TextAlign::UpperLeft;
    field->textComponent = shown;
    return field;
}

// A shake to the sides and back, for a rejected input.
engine::AnimationState Shake(const std::string& name) {
    engine::AnimationState state;
    state.name = name;
    state.length = 0.4;
    state.animates = engine::AnimatedProperty::Position;
    // Three full swings whose width shrinks to nothing: at p = 1/12 the offset is 24 * 11/12 = 22,
    // and at p = 1 it is back at 0. The x position is replaced, not added to, so the shaken object
    // must rest at x = 0; its y is kept.
    state.apply = [](Object& o, float p) {
        auto* rect = engine::RectOf(o);
        if (rect == nullptr) return;
        const float offset = 24 * std::sin(p * 6 * 3.14159265f) * (1 - p);
        rect->SetAnchoredPosition({offset, rect->AnchoredPosition().y});
    };
    return state;
}

// Both inputs hang under one "Inputs" object that carries the animation, so a rejected entry
// shakes them together while the intro text stays still. That object rests at x = 0, as Shake
// requires.
void FillRegistration(MenuSubscribe& subscribe) {
    Object* panel = &subscribe.GetObject();
    Object* intro = ui::Node(panel, "Intro", {0, 1}, {1, 1}, {0.5f, 1}, {0, -130}, {-120, 150});
    ui::Label(intro, "Text", "Cadastre-se para receber nossas novidades e guardar suas viagens favoritas.", 38);
    Object* inputs = ui::Node(panel, "Inputs", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 420});
    auto* shake = inputs->Add<engine::AnimationController>();
    shake->AddState(Shake("Erro_InputField"));
    subscribe.animaHud = shake;
    subscribe.inputName = AddInput(inputs, "NameInput", "Nome", 0, 120);
    subscribe.inputEmail = AddInput(inputs, "EmailInput", "E-mail", 220, 120);
    subscribe.colorsBGInput = {ui::kWhite, kErrorInput};
    // These are the images AddInput put on the same objects as the fields, so this must follow
    // both AddInput calls.
    subscribe.bgInputs = {subscribe.inputName->GetObject().Find<engine::Image>(),
                          subscribe.inputEmail->GetObject().Find<engine::Image>()};
    // The click holds a handle rather than a reference, so a tap after the component is gone does
    // nothing.
    Handle<MenuSubscribe> s = &subscribe;
    if (engine::Button* send = subscribe.buttonSendConfirm.Get())
        send->onClick.Add([s] { if (s) s->SendConfirm(); });
}

// --- favourites ---

void FillFavorites(MenuBase& panel, FavoriteManager& favorites) {
    Object* hint = ui::Node(&panel.GetObject(), "Hint", {0, 1}, {1, 1}, {0.5f, 1}, {0, -110}, {-80, 70});
    ui::Label(hint, "Text", "Toque no coração de uma viagem para guardá-la aqui.", 32);
    Object* view = ui::Fill(&panel.GetObject(), "Scroll", 40, 40, 40, 200);
    auto* scroll = view->Add<engine::ScrollView>();
    Object* list = ui::Node(view, "List", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* layout = list->Add<engine::VerticalLayout>();
    // The list is created with no height of its own and hangs from the top of the view, so its
    // height has to come from the items laid out in it.
    layout->fitHeight = true;
    layout->spacing = 24;
    scroll->content = list->Find<engine::UiRect>();
    auto* menu = list->Add<FavoriteMenu>();
    menu->manager = &favorites;
    menu->scrollImagens = scroll;
    // Called later with an item to fill, so it captures nothing from this function. The caption is
    // left empty here, and FavoriteOption is added last, when the picture, the caption and the
    // button already exist.
    menu->favoriteTemplate = [](Object& item) {
        auto* rect = item.Add<engine::UiRect>();
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {0, 420};
        ui::Picture(&item, ui::kWhite);
        Object* band = ui::Node(&item, "Caption", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 90});
        ui::Picture(band, kCaptionBand);
        ui::Label(band, "Text", "", 40, ui::kGold);
        ui::Tappable(&item);
        item.Add<FavoriteOption>();
    };
}

// --- footer heart ---

// Shows the heart filled while its toggle is on; the footer sets the toggle quietly, so
// the look follows the state rather than the change event.
class HeartLook : public engine::Component {
public:
    Handle<engine::Toggle> toggle;
    Handle<engine::Image> image;

protected:
    // Reads the toggle each frame, so a quiet change shows as well as a tap. If either handle is
    // empty, the picture stays as it was.
    void OnFrame() override {
        const engine::Toggle* t = toggle.Get();
        if (engine::Image* i = image.Get(); i && t) i->sprite.path = t->IsOn() ? "icons/heart.png" : "icons/heart-outline.png";
    }
};

// A tap flips the toggle, whose event asks the footer to change the favourite; HeartLook then
// draws whatever state the toggle holds. tripMenu may be null and is handed on as it is.
void AddHeart(Footer& footer, FavoriteManager& favorites, TripMenu* tripMenu) {
    Object* o = ui::Node(&footer.GetObject(), "Heart", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-100, 0}, {120, 120});
    auto* image = ui::Picture(o, ui::kGold, "icons/heart-outline.png");
    auto* heart = o->Add<engine::Toggle>();
    auto* look = o->Add<HeartLook>();
    look->toggle = heart;
    look->image = image;
    footer.heart = heart;
    footer.manager = &favorites;
    footer.tripMenu = tripMenu;
    // Registered under the footer's id, and the handle is checked as well, so a change after the
    // footer is gone does nothing.
    heart->onValueChanged.Add(footer.Id(), [f = Handle<Footer>(&footer)](bool) { if (f) f->ToggleFavorite(); });
}

// --- contact panel ---

// A field of the contact form with the mark shown under it when it is rejected.
engine::InputField* AddContactInput(Object* form, const std::string& name, const std::string& caption, float top,
                                    float height, const std::string& markText, Handle<Object>& mark,
                                    bool multiLine = false) {
    engine::InputField* field = AddInput(form, name, caption, top, height, multiLine);
    // The mark starts 4 units below the box: with top 0 and height 110 it runs from 174 to 218,
    // just above the next caption at 220. A taller box needs the following fields moved down too.
    Object* m = ui::Node(form, name + "Mark", {0, 1}, {1, 1}, {0.5f, 1}, {0, -top - 60 - height - 4}, {0, 44});
    m->Deactivate();
    ui::Label(m, "Text", markText, 30, kMark);
    mark = m;
    return field;
}

// Builds a hidden notice that fills the form and catches touches, so the fields beneath cannot be
// used while it shows. The button comes back through ok, since what a tap on it does differs
// between the notices.
Object* AddNotice(Object* form, const std::string& name, const std::string& text, engine::Button*& ok) {
    Object* o = ui::Fill(form, name);
    o->Deactivate();
    ui::Picture(o, ui::kNight)->catchesTouches = true;
    ui::Label(ui::Fill(o, "Message", 60, 300, 60, 300), "Text", text, 42, ui::kGold);
    Object* button = ui::Node(o, "Ok", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80}, {420, 120});
    ui::Picture(button, ui::kGold);
    ui::Label(button, "Caption", "OK", 44, ui::kNight);
    ok = ui::Tappable(button);
    return o;
}

// The chat component sits on the holder, which stays active, while the shade and the form start
// hidden.
void AddContact(Object* canvas, MenuBase* options) {
    Object* holder = ui::Fill(canvas, "Contact");
    auto* chat = holder->Add<ChatControllerFake>();
    Object* shade = ui::Fill(holder, "Shade");
    shade->Deactivate();
    // Catching touches here keeps the menu behind from being tapped while the form is open.
    ui::Picture(shade, ui::kShade)->catchesTouches = true;

    Object* form = ui::Node(holder, "Form", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {980, 1500});
    form->Deactivate();
    ui::Picture(form, ui::kPanel)->catchesTouches = true;
    Object* title = ui::Node(form, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-80, 90});
    ui::Label(title, "Text", "Fale conosco", 48, ui::kGold);
    Object* fields = ui::Node(form, "Fields", {0, 1}, {1, 1}, {0.5f, 1}, {0, -140}, {-100, 1000});
    // Each call also sets the chat's handle to that field's mark. The steps of 220 leave room for
    // caption, box and mark; the taller message field comes last, its mark ending at 908 of the
    // 1000 units.
    chat->nameInput = AddContactInput(fields, "NameInput", "Nome", 0, 110, "Informe seu nome.", chat->bgName);
    chat->emailInput = AddContactInput(fields, "EmailInput", "E-mail", 220, 110, "Informe um e-mail válido.", chat->bgEmail);
    chat->msgInput = AddContactInput(fields, "MsgInput", "Mensagem", 440, 360, "Escreva sua mensagem.", chat->bgMsg,
                                     true);
    Object* send = ui::Node(form, "Send", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {420, 120});
    ui::Picture(send, ui::kGold);
    ui::Label(send, "Caption", "ENVIAR", 44, ui::kNight);
    Object* close = ui::Node(form, "Close", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-70, -70}, {100, 100});
    ui::Label(close, "X", "X", 48);
    // AddNotice fills these two, so their click handlers can be added only after both notices are
    // built.
    engine::Button *confirmOk = nullptr, *failedOk = nullptr;
    chat->panelConfirm = AddNotice(form, "Confirm", "Mensagem enviada! Entraremos em contato em breve.", confirmOk);
    chat->panelFailed = AddNotice(form, "Failed",
                                  "Não foi possível enviar sua mensagem. Verifique sua conexão e tente de novo.", failedOk);

    Handle<ChatControllerFake> c = chat;
    ui::Tappable(send)->onClick.Add([c] { if (c) c->SendChatMessage(); });
    ui::Tappable(close)->onClick.Add([c] { if (c) c->CloseChat(); });
    confirmOk->onClick.Add([c] { if (c) c->CloseChat(); });
    // The typed texts stay, so that the user can try again.
    failedOk->onClick.Add([c] { if (c && c->panelFailed) c->panelFailed->Deactivate(); });

    // Without an options panel the form and its handlers still exist, but no button is made here
    // to open it.
    if (options == nullptr) return;
    Object* open = ui::Node(&options->GetObject(), "Contact", {1, 1}, {1, 1}, {1, 1}, {-30, -25}, {230, 80});
    ui::Picture(open, ui::kNight);
    ui::Label(open, "Caption", "CONTATO", 30, ui::kGold);
    ui::Tappable(open)->onClick.Add([c] { if (c) c->OpenChat(); });
}

}  // namespace

// Call this once the manager's panels and footer are set: a part whose handle is empty is skipped,
// and the favourites manager and the contact form are made either way. A manager outside a scene
// gets nothing.
void AddMenuLeads(MenuManagment& manager) {
    engine::Runtime& rt = engine::Runtime::Current();
    engine::Scene* scene = manager.GetObject().GetScene();
    if (scene == nullptr) return;
    auto* favorites = scene->CreateRoot("FavoriteManager")->Add<FavoriteManager>();
    // The ids are read before the favourites panel and the heart are given the manager, so both
    // start with its lists filled.
    ReadTripIds(rt.GetResources(), *favorites);

    if (MenuSubscribe* subscribe = manager.menuSubscribe.Get()) FillRegistration(*subscribe);
    if (MenuBase* panel = manager.favoitesMenu.Get()) FillFavorites(*panel, *favorites);
    // The cast gives null for an empty handle and for a footer of another type, and no heart is
    // added in either case.
    if (auto* footer = dynamic_cast<Footer*>(manager.footer.Get())) AddHeart(*footer, *favorites, manager.tripMenu.Get());
    // The second menu carries the contact button; with fewer than two menus null is passed and the
    // button is left out.
    AddContact(&manager.GetObject(), manager.menus.size() > 1 ? manager.menus[1].Get() : nullptr);
}
