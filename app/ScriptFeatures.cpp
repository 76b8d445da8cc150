// What the automation script can see, tap and run in the app's scenes.
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "app/MenuNews.h"
#include "app/MenuLeads.h"
#include "app/ARScenes.h"
#include "app/Scenes.h"
#include "app/ScriptMedia.h"
#include "app/ScriptRunner.h"
#include "app/TripScript.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "leads/AccountSystem.h"
#include "net/JsonRecord.h"
#include "net/LeadRecords.h"
#include "net/TripController.h"
#include "shell/MenuManagment.h"

namespace {
// Gives the name shown in the dump's "menu=" fact, spelled like the enumerator. A value without a
// case here falls out of the switch and prints as "?", so a menu type added to the enum needs its
// own case to be readable.
const char* MenuName(MenuTypes type) {
    switch (type) {
        case MenuTypes::Main: return "Main";
        case MenuTypes::OptionsMenu: return "OptionsMenu";
        case MenuTypes::OptionsMenu2019: return "OptionsMenu2019";
        case MenuTypes::TripView: return "TripView";
        case MenuTypes::Favorites: return "Favorites";
        case MenuTypes::News: return "News";
        case MenuTypes::Month: return "Month";
        case MenuTypes::secondary: return "secondary";
    }
    return "?";
}

// The developer's lead actions, on an object kept across loads that users never see. Each
// runs frames (in real time: the answers come over the network) until its first answer,
// whatever it is, and prints the result or says what failed.
std::string RunDevAction(const std::string& action, std::ostream& out) {
    // Goes first because it works on the trip catalogue and needs neither the Developer object nor
    // its controller.
    if (action == "connect-trips") return RunConnectTrips(out);
    auto& rt = engine::Runtime::Current();
    // Looks before creating, so repeated "dev" lines reuse one object and one controller instead
    // of piling up roots among the kept objects.
    engine::Object* holder = rt.GetScenes().Kept().FindPath("Developer");
    if (holder == nullptr) holder = rt.GetScenes().Kept().CreateRoot("Developer");
    auto* dev = holder->Find<BlogAPI::TripController>();
    if (dev == nullptr) dev = holder->Add<BlogAPI::TripController>();
    // The whole argument has to match: "get-trips" becomes "Get Trips", while "get-trips now"
    // leaves nullptr and is refused before a call is made.
    const char* method = action == "get-leeds" ? "Get Leeds" : action == "get-trips" ? "Get Trips"
                       : action == "post-leeds" ? "Post Leeds" : nullptr;
    if (method == nullptr) return "dev needs get-leeds, get-trips, post-leeds or connect-trips, not \"" + action + "\"";
    const bool wantsTrips = action == "get-trips";
    // The controller outlives the command, so a list from an earlier run is dropped before the new
    // call; otherwise it could be printed as the new answer.
    if (wantsTrips) dev->trips.reset();
    else dev->leeds.reset();
    // The frames run below may destroy the object, so the wait and the printing go through a
    // handle that can be tested.
    engine::Handle<BlogAPI::TripController> handle = dev;
    dev->CallMethod(method);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (handle && handle->IsWaiting()) {
        // Giving up only ends this wait. Nothing here cancels the request, so its answer may still
        // arrive in later frames.
        if (std::chrono::steady_clock::now() > deadline) return "dev " + action + " got no answer within 15 s; see the log";
        rt.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!handle) return "dev " + action + ": the developer object went away";
    if (!handle->GetLastError().empty()) return "dev " + action + " failed: " + handle->GetLastError();
    if (wantsTrips) {
        for (const net::TripData& trip : *handle->trips) out << trip.id << " " << trip.name << "\n";
    } else {
        for (const net::LeedData& lead : *handle->leeds) out << net::ToJson(lead).value_or("{}") << "\n";
    }
    return {};
}

}  // namespace

void RegisterScriptFeatures(ScriptRunner& runner) {
    // Describers run in the order they were added, so moving these calls changes the order of the
    // facts in a dump.
    RegisterNewsScriptFeatures(runner);
    RegisterLeadsScriptFeatures(runner);
    RegisterMediaScriptFeatures(runner);
    RegisterARScriptFeatures(runner);
    runner.AddCommand("dev", [](const std::string& arguments, std::ostream& out) { return RunDevAction(arguments, out); });
    // The legacy account's reset switch: forgets its login.
    runner.AddCommand("reset-login", [](const std::string& arguments, std::ostream&) -> std::string {
        if (!arguments.empty()) return "reset-login takes no argument";
        auto& rt = engine::Runtime::Current();
        engine::Object* holder = rt.GetScenes().Kept().CreateRoot("AccountReset");
        holder->Deactivate();  // only the switch is wanted, not the account's start-up
        auto* account = holder->Add<AccountSystem>();
        // The switch is set first and then applied by hand, since the deactivated object is not
        // left to do it at start-up.
        account->resetLogin = true;
        account->ApplyResetSwitch();
        rt.Destroy(holder);
        return {};
    });
    // One object can hold several of these parts, and each adds its own fact. An interactable
    // button or an image without a sprite path adds nothing, which keeps the dump short.
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        if (auto* text = o.Find<engine::Text>()) facts.push_back("text=\"" + text->text + "\"");
        if (auto* toggle = o.Find<engine::Toggle>()) facts.push_back(toggle->IsOn() ? "toggle on" : "toggle off");
        if (auto* button = o.Find<engine::Button>(); button && !button->interactable) facts.emplace_back("not interactable");
        if (auto* image = o.Find<engine::Image>(); image && !image->sprite.path.empty()) facts.push_back("sprite=" + image->sprite.path);
        if (auto* manager = o.Find<MenuManagment>()) facts.push_back(std::string("menu=") + MenuName(manager->currentMenu));
    });
    RegisterTripScriptFeatures(runner);
}
