/*
 * Runs the app on small scripts and judges it by its exit status and the text it prints. Each run
 * gets a temporary folder, and tests that need content first start a local server and pass its
 * address, and where needed its credentials, in environment variables. A script stops with status
 * 1 at the first line that fails, so status 0 means that every line ran. The registration test
 * also asks the server over HTTP what reached it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/AppProcess.h"
#include "tests/support/TestRuntime.h"
#include "ContentServerProcess.h"

#include <boost/json.hpp>
#include <httplib.h>

namespace {

using Outcome = velunor_test::AppOutcome;
using velunor_test::RunAppScript;

}  // namespace

// Needs no server: it walks through the options menu, the newsletter panel and a trip, and prints
// the settings and events last so that they cover the whole walk.
TEST(ScriptTest, AScriptDrivesTheMenuAndReadsItsState) {
    velunor_test::TempFolder folder;
    const Outcome run = RunAppScript(folder,
                                  "# the options menu peeks in and slides away\n"
                                  "wait 2\n"
                                  "dump Menu/Canvas/Header\n"
                                  "tap Menu/Canvas/Header/MenuButton\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/OptionsMenu/Buttons/Newsletter\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/Newsletter/Close\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Header\n"
                                  "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Maldivas\n"
                                  "frames 60\n"
                                  "dump Menu/Canvas/TripView/MediaButton\n"
                                  "back\n"
                                  "settings\n"
                                  "events\n");
    // Fatal, because after a line that failed the dumps below it would be missing and the text
    // checks would only repeat that failure.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("MenuButton  [sprite=icons/menu.png]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Bell  [sprite=icons/bell-alert.png]"), std::string::npos) << "first start: unread alert";
    EXPECT_NE(run.output.find("Caption  [text=\"VIDEO\"]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("RemoveLogin (int) = 1"), std::string::npos);
    // The event is sent by AnalyticsDevices and ends with the device model, which differs between
    // machines, so only the fixed part is searched for.
    EXPECT_NE(run.output.find("PLATAFORMA_ANDROID_DEVICE_"), std::string::npos);
    EXPECT_NE(run.output.find("Open_LoginMenu"), std::string::npos);
}

// The tour that scripts/run plays on a machine without a display, against the stand-in as
// scripts/run starts it: it plays to its end and shows the news with their pictures.
TEST(ScriptTest, TheDemoTourPlaysToItsEndAndShowsTheNews) {
    // Declared before the run and alive to the end of the test, so the app can fetch content for
    // as long as the tour lasts.
    velunor_test::ContentServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    std::ifstream file(std::string(VELUNOR_SOURCE_DIR) + "/scripts/demo.script");
    std::stringstream demo;
    demo << file.rdbuf();
    // A script that cannot be opened leaves the stream empty. Without this check the app would be
    // given an empty script, which tells nothing about the tour.
    ASSERT_FALSE(demo.str().empty());
    velunor_test::TempFolder folder;
    const Outcome run = RunAppScript(folder, demo.str(), "VELUNOR_CONTENT_ORIGIN=" + server.BaseUrl() + " VELUNOR_INSTAGRAM_API_ORIGIN=" +
                                                             server.BaseUrl() + " VELUNOR_INSTAGRAM_TOKEN=" + server.InstagramToken());
    ASSERT_EQ(run.status, 0) << run.output;
    // Each text stands for one stop of the tour or one kind of content. The checks are not fatal,
    // so one run names all the stops that are missing.
    for (const char* shown : {"Newsletter", "Santorini", "[month]", "Alerts", "NewsItem", "[picture=640x640]"})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
}

TEST(ScriptTest, BadLinesStopTheScriptWithTheirLineAndANonZeroExit) {
    struct Case { const char* script; const char* message; };
    const Case cases[] = {
        {"wait 0.1\ntap Menu/Canvas/Nowhere\nevents\n", ":2: no object at \"Menu/Canvas/Nowhere\""},
        {"jump 3\n", ":1: unknown command \"jump\""},
        {"wait soon\n", ":1: wait needs a number of seconds"},
        {"wait 0.1\ntap Menu/Canvas/Header/Title\n", "holds no button or toggle"},
        {"wait 0.1\ntype Menu/Canvas/Globe Ana\n", ":2: \"Menu/Canvas/Globe\" holds no input field"},
        {"wait 2\ntype Menu/Canvas/Newsletter/Inputs/NameInput Ana\n", "is not shown, so no touch reaches it"},
        {"await-network soon\n", ":1: await-network takes a number of seconds"},
        // A tap is a touch: under the newsletter's shade the header takes none.
        {"wait 2\ntap Menu/Canvas/Header/MenuButton\nwait 1\ntap Menu/Canvas/OptionsMenu/Buttons/Newsletter\n"
         "tap Menu/Canvas/Header/Bell\n",
         ":5: the touch at (990, 1830) for \"Menu/Canvas/Header/Bell\" was caught by \"Menu/Canvas/Fade\""},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps settings stored by one run from changing what the
        // next one shows at start.
        velunor_test::TempFolder folder;
        const Outcome run = RunAppScript(folder, c.script);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << "\n" << run.output;
    }
}

// The order of the script matters: the lead is posted before the leads are listed, so its address
// can be read back, and the settings are printed after the login is reset. The unknown action
// stands last because it ends the script.
TEST(ScriptTest, DeveloperActionsReachTheContentServerAndTheResetSwitchForgetsTheLogin) {
    velunor_test::ContentServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    velunor_test::TempFolder folder;
    const std::string env = "VELUNOR_CONTENT_ORIGIN=" + server.BaseUrl() + " VELUNOR_SERVICE_USER=" + server.ServiceUser() +
                            " VELUNOR_SERVICE_PASSWORD=" + server.ServicePassword() + " VELUNOR_TEST_LEAD_EMAIL=dev@velunor.invalid";
    const Outcome run = RunAppScript(folder,
                                  "wait 0.2\n"
                                  "dev get-trips\n"
                                  "dev post-leeds\n"
                                  "dev get-leeds\n"
                                  "reset-login\n"
                                  "settings\n"
                                  "dev fly\n",
                                  env);
    // Status 1 alone does not tell which line failed, so the checks below look for output of the
    // earlier lines and for the message about the unknown action.
    EXPECT_EQ(run.status, 1) << "the last line is not an action";
    EXPECT_NE(run.output.find("2 Maldivas"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"email\":\"dev@velunor.invalid\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dev needs get-leeds, get-trips, post-leeds or connect-trips"), std::string::npos);
    // The settings were printed after the reset, so a login key that survived it would be found
    // here.
    EXPECT_EQ(run.output.find("isLogged"), std::string::npos);
    EXPECT_EQ(run.output.find(server.ServicePassword()), std::string::npos) << "no secret in what the app prints";
}

// The service user is right and the password wrong, so the server refuses the token that posting a
// lead needs. The action must then end with that refusal.
TEST(ScriptTest, ADeveloperActionEndsOnItsFirstAnswerEvenAFailure) {
    velunor_test::ContentServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    velunor_test::TempFolder folder;
    const std::string env = "VELUNOR_CONTENT_ORIGIN=" + server.BaseUrl() + " VELUNOR_SERVICE_USER=" + server.ServiceUser() +
                            " VELUNOR_SERVICE_PASSWORD=not-the-password";
    const Outcome run = RunAppScript(folder, "wait 0.2\ndev post-leeds\n", env);
    EXPECT_EQ(run.status, 1);
    // The message has to carry the action's name, the step that failed, and the server's status
    // and reason, so that the output is enough to find the cause.
    EXPECT_NE(run.output.find("dev post-leeds failed: Could not get the service token: HTTP/1.1 403 error: "
                              "Unknown username or incorrect password."),
              std::string::npos)
        << run.output;
    // The text of a wait that ran out must be absent: the answer ended the action, not the time
    // limit.
    EXPECT_EQ(run.output.find("within 15 s"), std::string::npos) << run.output;
}

// A person's whole way through registration, favourites and contact, with the stand-in read
// back at the end: the heart while not registered, a rejected and then an accepted send, the
// favourite in its panel and on the server, and a contact message.
TEST(ScriptTest, TheHeartLeadsToRegistrationAndTheFavouriteReachesThePanelAndTheServer) {
    velunor_test::ContentServerProcess server({.faults = true});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    velunor_test::TempFolder folder;
    const std::string env = "VELUNOR_CONTENT_ORIGIN=" + server.BaseUrl() + " VELUNOR_SERVICE_USER=" + server.ServiceUser() +
                            " VELUNOR_SERVICE_PASSWORD=" + server.ServicePassword();
    // The heart is tapped before registration, which opens the newsletter form with the trip still
    // pending. The first address has no dot after the @ and is rejected; its dump must follow the
    // send directly, while the error colour shows. The corrected address is accepted, and
    // await-network lets the requests finish before the heart and the favourites panel are read.
    // The contact form is sent last, followed by the settings and events.
    const Outcome run = RunAppScript(folder,
                                  "wait 2\n"
                                  "tap Menu/Canvas/Header/MenuButton\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Header\n"
                                  "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Toscana\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/Footer/Heart\n"
                                  "wait 1\n"
                                  "type Menu/Canvas/Newsletter/Inputs/NameInput Ana Souza\n"
                                  "type Menu/Canvas/Newsletter/Inputs/EmailInput ana.souza@exemplo\n"
                                  "tap Menu/Canvas/Newsletter/Send\n"
                                  "dump Menu/Canvas/Newsletter/Inputs\n"
                                  "wait 0.6\n"
                                  "type Menu/Canvas/Newsletter/Inputs/EmailInput ana.souza@exemplo.com.br\n"
                                  "tap Menu/Canvas/Newsletter/Send\n"
                                  "await-network\n"
                                  "wait 1\n"
                                  "dump Menu/Canvas/Footer/Heart\n"
                                  "back\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/OptionsMenu/Buttons/Favorites\n"
                                  "wait 1\n"
                                  "dump Menu/Canvas/Favorites/Scroll/List\n"
                                  "dump Menu/FavoriteManager\n"
                                  "back\n"
                                  "wait 1\n"
                                  "tap Menu/Canvas/OptionsMenu/Contact\n"
                                  "type Menu/Canvas/Contact/Form/Fields/NameInput Ana Souza\n"
                                  "type Menu/Canvas/Contact/Form/Fields/EmailInput ana.souza@exemplo.com.br\n"
                                  "type Menu/Canvas/Contact/Form/Fields/MsgInput Quero conhecer a Toscana.\n"
                                  "tap Menu/Canvas/Contact/Form/Send\n"
                                  "await-network\n"
                                  "dump Menu/Canvas/Contact/Form/Confirm\n"
                                  "settings\n"
                                  "events\n",
                                  env);
    ASSERT_EQ(run.status, 0) << run.output;
    auto has = [&](const std::string& text) { return run.output.find(text) != std::string::npos; };
    EXPECT_TRUE(has("NameInput  [input=\"Ana Souza\"]  [colour #FFFFFFFF]")) << run.output;
    // Only the address is marked as wrong; the name above keeps its white colour although both
    // were sent together.
    EXPECT_TRUE(has("EmailInput  [input=\"ana.souza@exemplo\"]  [error colour #F4B6B0FF]")) << run.output;
    EXPECT_TRUE(has("Heart  [toggle on]  [sprite=icons/heart.png]")) << run.output;
    // The item's line must follow the list's line directly, so the trip has to be the first entry
    // in the panel.
    EXPECT_TRUE(has("List\n  Toscana  [sprite=trips/pictures/toscana-colinas.jpg]")) << run.output;
    // Trip 12 is the one tapped as Toscana; the same number is expected in the lead on the server
    // below.
    EXPECT_TRUE(has("FavoriteManager  [favorites=12]")) << run.output;
    // An inactive object has a mark after its name, so a name followed at once by the line end is
    // an active one.
    EXPECT_TRUE(has("Confirm\n")) << run.output;
    EXPECT_FALSE(has("Confirm  [inactive]")) << run.output;
    EXPECT_TRUE(has("UserEmail (text) = ana.souza@exemplo.com.br")) << run.output;
    EXPECT_TRUE(has("Open_LoginMenu")) << run.output;
    // The settings were printed at the end, so the pending trip id must have been removed once the
    // lead was made.
    EXPECT_FALSE(has("ToFavorite")) << "taken over by the new lead";

    // From here the server's own records are read, since the app's output shows only what the app
    // believes it has sent.
    httplib::Client client(server.BaseUrl());
    // The leads are read with a bearer token, so the test obtains one of its own with the service
    // credentials.
    const auto token = client.Post("/wp-json/jwt-auth/v1/token",
                                   httplib::Params{{"username", server.ServiceUser()}, {"password", server.ServicePassword()}});
    // The result is false when no response came at all, so it is tested before its status is read.
    ASSERT_TRUE(token && token->status == 200);
    const httplib::Headers bearer{{"Authorization", "Bearer " + std::string(boost::json::parse(token->body).at("token").as_string())}};
    const auto leads = client.Get("/wp-json/wp/v2/leeds", bearer);
    ASSERT_TRUE(leads && leads->status == 200);
    const boost::json::value list = boost::json::parse(leads->body);
    // Exactly one lead: the rejected send created none and the accepted one did not create two.
    // Fatal, because the next lines read the first element.
    ASSERT_EQ(list.as_array().size(), 1u);
    EXPECT_EQ(list.at(0).at("acf").at("email"), "ana.souza@exemplo.com.br");
    // The whole array is compared, so an additional or repeated trip id would fail as well.
    EXPECT_EQ(list.at(0).at("viagens").as_array(), boost::json::array{12});
    const auto seen = client.Get("/__requests");
    ASSERT_TRUE(seen);
    // The contact message is looked for in the server's log of requests, as a name and value pair;
    // the raw string keeps its quotes readable.
    EXPECT_NE(seen->body.find(R"(["msg","Quero conhecer a Toscana."])"), std::string::npos) << seen->body;
}
