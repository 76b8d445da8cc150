#pragma once
// class MyTest : public LeadsTest {};
// LoadMenu(); Tap("Canvas/Header/MenuButton"); Type("Canvas/Newsletter/Inputs/NameInput", "Ana");
// EXPECT_EQ(ServerTrips("ana@exemplo.com.br"), (std::vector<int64_t>{12}));
//
// The app's "Menu" scene against the stand-in content server, driven as a person drives
// it: touches through hit testing (the script's tap and type), and the stand-in read back
// over its own HTTP interface (its lead routes and its journal of requests).
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/MenuLeads.h"
#include "app/MenuScene.h"
#include "app/ScriptRunner.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "leads/FavoriteManager.h"
#include "leads/MenuSubscribe.h"
#include "net/WebRequest.h"
#include "shell/MenuManagment.h"
#include "shell/SettingsKeys.h"
#include "tests/net/NetTestSupport.h"
#include "trips/Trip.h"

namespace velunor_test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One request the stand-in saw.
struct Seen {
    std::string method, path;
    Pairs query, form;
};

class LeadsTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        if (HasFatalFailure()) return;
        ClearJournal();
        runner = std::make_unique<ScriptRunner>(*runtime, printed);
        RegisterLeadsScriptFeatures(*runner);
    }

    // A fresh install: a new data folder and runtime (cases of a table each start from one).
    void Fresh() {
        runner.reset();
        runtime.reset();
        folder = std::make_unique<TempFolder>();
        Restart();
        runner = std::make_unique<ScriptRunner>(*runtime, printed);
        RegisterLeadsScriptFeatures(*runner);
        ClearJournal();
        log->Clear();
    }

    void LoadMenu() {
        LoadTripAssets(runtime->GetResources());
        LoadScene("Menu", BuildMenuScene);
        manager = MenuManagment::instance;
        ASSERT_TRUE(manager);
        runtime->RunFor(2.0);  // the start-up sequence
        subscribe = manager->menuSubscribe;
        favorites = runtime->GetScenes().FindAll<FavoriteManager>().at(0);
        AwaitNetwork();  // the favourites' first load, for a user registered before
    }

    // The script's own commands: a touch through hit testing, typing into a field.
    void Tap(const std::string& path) { EXPECT_EQ(runner->RunLine("tap Menu/" + path), "") << path; }
    void Type(const std::string& path, const std::string& text) {
        EXPECT_EQ(runner->RunLine("type Menu/" + path + " \"" + text + "\""), "") << path;
    }
    // Lets slides and fades finish (each slide takes 0.75 s).
    void Settle() { runtime->RunFor(1.0); }
    // Runs frames until no web request has been in flight for a few frames.
    void AwaitNetwork() { EXPECT_EQ(runner->RunLine("await-network 10"), ""); }

    engine::Object* At(const std::string& path) { return runtime->GetScenes().Active()->FindPath(path); }
    bool Shown(const std::string& path) {
        engine::Object* o = At(path);
        return o != nullptr && o->IsActiveInTree();
    }

    // The trip's view, chosen in the options list as a person does.
    void OpenTrip(const std::string& assetName, const char* group = "Viagens") {
        if (manager->currentMenu == MenuTypes::Main) Tap("Canvas/Header/MenuButton");
        Settle();
        const std::string list = std::string("Canvas/OptionsMenu/Scroll/List/") + group;
        if (!Shown(list + "/" + assetName)) Tap(list + "/Header");
        Tap(list + "/" + assetName);
        Settle();
    }
    void OpenNewsletter() {
        if (manager->currentMenu == MenuTypes::Main) Tap("Canvas/Header/MenuButton");
        Settle();
        Tap("Canvas/OptionsMenu/Buttons/Newsletter");
        Settle();
    }
    void Register(const std::string& name, const std::string& email) {
        Type("Canvas/Newsletter/Inputs/NameInput", name);
        Type("Canvas/Newsletter/Inputs/EmailInput", email);
        Tap("Canvas/Newsletter/Send");
    }
    // A user registered on an earlier run.
    void StoreUser(const std::string& name, const std::string& email) {
        auto& settings = engine::Settings::Current();
        settings.WriteText(SettingsKeys::kUserName, name);
        settings.WriteText(SettingsKeys::kUserEmail, email);
        settings.WriteInt(SettingsKeys::kLoginOK, 1);
        settings.WriteInt(SettingsKeys::kRemoveLogin, 1);  // the one-time clean-up ran before
    }
    bool Heart() { return At("Canvas/Footer/Heart")->Find<engine::Toggle>()->IsOn(); }
    std::shared_ptr<Trip> TripNamed(const char* name) { return runtime->GetResources().FindAsset<Trip>(name); }

    // --- the stand-in, read back ---
    static httplib::Client Client() {
        httplib::Client client(server->BaseUrl());
        client.set_read_timeout(10);
        return client;
    }
    static std::string ServerToken() {
        const auto res = Client().Post("/wp-json/jwt-auth/v1/token",
                                       httplib::Params{{"username", server->ServiceUser()}, {"password", server->ServicePassword()}});
        if (!res || res->status != 200) return {};
        return std::string(boost::json::parse(res->body).as_object().at("token").as_string());
    }
    static httplib::Headers Bearer() { return {{"Authorization", "Bearer " + ServerToken()}}; }
    // Creates a published lead on the stand-in; returns its id.
    static int64_t CreateLead(const std::string& name, const std::string& email, const std::string& viagens) {
        const auto res = Client().Post("/wp-json/wp/v2/leeds", Bearer(),
                                       httplib::Params{{"title", name}, {"fields[email]", email},
                                                       {"status", "publish"}, {"viagens", viagens}});
        EXPECT_TRUE(res && res->status == 201);
        return res ? boost::json::parse(res->body).as_object().at("id").as_int64() : 0;
    }
    // The leads the stand-in lists for the e-mail.
    static boost::json::array ServerLeads(const std::string& email) {
        const auto res = Client().Get("/wp-json/wp/v2/leeds",
                                      httplib::Params{{"filter[meta_key]", "email"}, {"filter[meta_value]", email}}, Bearer());
        EXPECT_TRUE(res && res->status == 200);
        return res ? boost::json::parse(res->body).as_array() : boost::json::array{};
    }
    // The trip list of the e-mail's one lead, as the stand-in keeps it (in the terms' name order).
    static std::vector<int64_t> ServerTrips(const std::string& email) {
        const auto leads = ServerLeads(email);
        EXPECT_EQ(leads.size(), 1u) << email;
        std::vector<int64_t> ids;
        if (leads.size() == 1)
            for (const auto& id : leads[0].as_object().at("viagens").as_array()) ids.push_back(id.as_int64());
        return ids;
    }
    static void ClearJournal() { Client().Delete("/__requests"); }
    static std::vector<Seen> Journal() {
        const auto res = Client().Get("/__requests");
        std::vector<Seen> out;
        if (!res) return out;
        auto pairs = [](const boost::json::value& list) {
            Pairs p;
            for (const auto& item : list.as_array())
                p.emplace_back(std::string(item.as_array()[0].as_string()), std::string(item.as_array()[1].as_string()));
            return p;
        };
        const boost::json::value all = boost::json::parse(res->body);
        for (const auto& e : all.as_array()) {
            const auto& o = e.as_object();
            out.push_back({std::string(o.at("method").as_string()), std::string(o.at("path").as_string()),
                           pairs(o.at("query")), pairs(o.at("form"))});
        }
        return out;
    }
    // The "viagens" texts of the lead updates seen, in order.
    static std::vector<std::string> Writes() {
        std::vector<std::string> out;
        for (const Seen& s : Journal())
            if (s.method == "POST" && s.path.rfind("/wp-json/wp/v2/leeds/", 0) == 0 && !s.form.empty()) out.push_back(s.form[0].second);
        return out;
    }
    static size_t Count(const char* method, const char* path) {
        size_t n = 0;
        for (const Seen& s : Journal()) n += s.method == method && s.path == path;
        return n;
    }

    std::ostringstream printed;
    std::unique_ptr<ScriptRunner> runner;
    engine::Handle<MenuManagment> manager;
    engine::Handle<MenuSubscribe> subscribe;
    engine::Handle<FavoriteManager> favorites;
};

}  // namespace velunor_test
