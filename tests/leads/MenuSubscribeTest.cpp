// The registration panel against the stand-in: rejected sends, new and existing leads, the
// waiting trip, GetUserData's one pending caller, failures, and the older registration.
#include "tests/leads/LeadsFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/UiKit.h"
#include "engine/ui/AnimationController.h"

using namespace velunor_test;

namespace {

const engine::Color kNormal = engine::Color::FromRgba32(0xFFFFFFFF);

// The helpers that read the panel go through the subscribe handle, which LoadMenu fills, so they
// can be used only after it.
class MenuSubscribeTest : public LeadsTest {
public:
    // Index 0 is the name's background and index 1 the e-mail's.
    engine::Color Background(int i) { return subscribe->bgInputs[i]->color; }
    bool SendEnabled() { return subscribe->buttonSendConfirm->interactable; }
    std::string Stored(SettingsKey key) { return engine::Settings::Current().ReadText(key); }
    // Passing -1 as the fallback tells a stored 0 from a key that was never written.
    int StoredInt(SettingsKey key, int fallback = 0) { return engine::Settings::Current().ReadInt(key, fallback); }
    // Lead requests the stand-in saw: lookups, creations.
    size_t Lookups() { return Count("GET", "/wp-json/wp/v2/leeds"); }
    // The path must match exactly, so updates to an existing lead, which have its id after a
    // slash, are not counted here. Writes() collects those.
    size_t Creations() { return Count("POST", "/wp-json/wp/v2/leeds"); }
};

// A new address for every call, unique across processes too. With a repeated one the lookup would
// find the earlier lead and no creation would take place.
std::string Unique(const std::string& name) {
    static int n = 0;
    return name + "-" + std::to_string(++n) + "-" + std::to_string(::getpid()) + "@exemplo.com.br";
}

}  // namespace

// The check of both inputs happens on the device, before any request is made.
TEST_F(MenuSubscribeTest, ARejectedSendSendsNothingAndMarksTheOffendingInputsForHalfASecond) {
    LoadMenu();
    OpenNewsletter();
    const struct {
        const char* name;
        const char* email;
        bool nameError, emailError;
    } cases[] = {
        {"", "ana@exemplo.com.br", true, false},  // an empty name, even with a valid e-mail
        {"Ana", "ana@exemplo", false, true},
        {"", "", true, true},
    };
    // The cases share one panel without reloading, so each relies on the previous one having
    // restored the colours and enabled the button again.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.email);
        Type("Canvas/Newsletter/Inputs/NameInput", c.name);
        Type("Canvas/Newsletter/Inputs/EmailInput", c.email);
        Tap("Canvas/Newsletter/Send");
        // Compares two truth values: the colour must be normal exactly when no error is expected.
        // For "Ana" with "ana@exemplo" the name stays normal and only the e-mail is marked.
        EXPECT_EQ(Background(0) == kNormal, !c.nameError);
        EXPECT_EQ(Background(1) == kNormal, !c.emailError);
        EXPECT_EQ(subscribe->animaHud->CurrentState(), "Erro_InputField");
        EXPECT_FALSE(SendEnabled());
        EXPECT_EQ(StoredInt(SettingsKeys::kLoginOK, -1), 0);
        // A rejected e-mail stays stored; see IE_ERROR.
        if (c.emailError) {
            EXPECT_EQ(Stored(SettingsKeys::kUserEmail), c.email);
        }
        runtime->RunFor(0.5);
        EXPECT_TRUE(Background(0) == kNormal && Background(1) == kNormal);
        EXPECT_TRUE(SendEnabled());
    }
    // The journal is not cleared between cases, so this covers all three sends.
    EXPECT_TRUE(Journal().empty()) << "no request at all, not even for the token";
}

// A waiting trip travels inside the creation request itself, so a new lead needs no separate
// update afterwards.
TEST_F(MenuSubscribeTest, ANewLeadIsCreatedWithTheWaitingTripOrAnEmptyOne) {
    const struct {
        const char* name;
        std::optional<int> waiting;
        const char* viagens;
    } cases[] = {
        {"   ", std::nullopt, ""},  // a name of spaces is a name
        {"Caio & Lia = amigos", 12, "12"},  // sent whole, as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viagens);
        Fresh();
        // Has to come after Fresh, which replaces the data folder, and before the menu loads. In
        // the first case the key stays absent and the trip field is sent empty.
        if (c.waiting) engine::Settings::Current().WriteInt(SettingsKeys::kToFavorite, *c.waiting);
        LoadMenu();
        OpenNewsletter();
        const std::string email = Unique("novo");
        Register(c.name, email);
        AwaitNetwork();
        EXPECT_EQ(Lookups(), 2u) << "one to find the lead, one to load the favourites of the new one";
        const auto seen = Journal();
        const auto lookup = std::find_if(seen.begin(), seen.end(), [](const Seen& r) { return r.method == "GET"; });
        ASSERT_NE(lookup, seen.end());
        EXPECT_EQ(lookup->query, (Pairs{{"filter[meta_key]", "email"}, {"filter[meta_value]", email}}));
        std::vector<Seen> posts;
        for (const Seen& s : Journal())
            if (s.method == "POST" && s.path == "/wp-json/wp/v2/leeds") posts.push_back(s);
        ASSERT_EQ(posts.size(), 1u);
        // Compares names, values and order of the fields. An unescaped "&" or "=" in "Caio & Lia =
        // amigos" would split the title into extra fields and fail here.
        EXPECT_EQ(posts[0].form, (Pairs{{"title", c.name},
                                        {"fields[email]", email},
                                        {"fields[receber_novidades]", "true"},
                                        {"status", "publish"},
                                        {"viagens", c.viagens}}));
        EXPECT_EQ(Stored(SettingsKeys::kUserName), c.name);
        EXPECT_EQ(Stored(SettingsKeys::kUserEmail), email);
        EXPECT_EQ(StoredInt(SettingsKeys::kLoginOK), 1);
        EXPECT_FALSE(engine::Settings::Current().Contains(SettingsKeys::kToFavorite));
        const std::vector<int32_t> expected = c.waiting ? std::vector<int32_t>{12} : std::vector<int32_t>{};
        // The single 12 comes from the created lead. Had the waiting trip still been stored during
        // this load, it would have been appended again, giving {12, 12} and an update.
        EXPECT_EQ(favorites->FavoritesIDs, expected) << "the favourites are loaded from the new lead";
        EXPECT_TRUE(Writes().empty()) << "the new lead already carries the waiting trip";
        Settle();
        EXPECT_FALSE(Shown("Canvas/Newsletter"));
        EXPECT_TRUE(SendEnabled());
    }
}

TEST_F(MenuSubscribeTest, AnExistingLeadRegistersWithoutAPostAndTakesOverTheWaitingTrip) {
    const std::string email = Unique("antiga");
    CreateLead("Antiga", email, "7");
    ClearJournal();
    engine::Settings::Current().WriteInt(SettingsKeys::kToFavorite, 12);
    LoadMenu();
    OpenNewsletter();
    std::string shouted = email;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Register("Ana Nova", shouted);  // the site compares e-mails without regard to case
    AwaitNetwork();
    EXPECT_EQ(Creations(), 0u);
    // The load gives {7}, the waiting 12 is appended, and the whole list goes back in one update
    // because an update replaces what the lead holds.
    EXPECT_EQ(Writes(), std::vector<std::string>{"7,12"}) << "loaded, the waiting trip appended, all written back";
    // Looked up by the lower-case address. ServerTrips also requires a single lead, so this shows
    // that no second one was made for the upper-case spelling.
    EXPECT_EQ(ServerTrips(email), (std::vector<int64_t>{7, 12}));
    EXPECT_FALSE(engine::Settings::Current().Contains(SettingsKeys::kToFavorite));
    EXPECT_EQ(Stored(SettingsKeys::kUserName), "Ana Nova") << "the typed name is kept on the device";
    EXPECT_EQ(Stored(SettingsKeys::kUserEmail), shouted) << "as typed";
    EXPECT_EQ(ServerLeads(email).at(0).as_object().at("title").as_object().at("rendered"), "Antiga")
        << "the lead record is not changed";
}

// A caller is answered at once when the user is complete; otherwise it waits until an attempt
// succeeds or fails. It must be called exactly once, so the count is checked after every step.
TEST_F(MenuSubscribeTest, GetUserDataCallsItsOnePendingCallerOnceWhenAnAttemptEnds) {
    struct Call {
        std::string name, email;
        bool success;
    };
    std::vector<Call> calls;
    // The panel may keep this callback while frames run, and it refers to calls, which therefore
    // has to live until the test ends.
    auto record = [&](const std::string& n, const std::string& e, bool ok) { calls.push_back({n, e, ok}); };

    // Registered: at once.
    StoreUser("Ana", "ana@exemplo.com.br");
    LoadMenu();
    subscribe->GetUserData(record);
    // No frame has run since the request, so the answer must have come from within the call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Ana");
    EXPECT_TRUE(calls[0].success);

    // A valid e-mail with an empty name: the panel opens and all three keys are reset.
    engine::Settings::Current().WriteText(SettingsKeys::kUserName, "");
    subscribe->GetUserData(record);
    // The inputs are filled before the keys are reset, so the user sees the old address although
    // it is no longer stored.
    EXPECT_EQ(subscribe->inputEmail->GetText(), "ana@exemplo.com.br") << "the inputs show what was read";
    EXPECT_EQ(Stored(SettingsKeys::kUserEmail), "");
    EXPECT_EQ(StoredInt(SettingsKeys::kLoginOK, -1), 0);
    Settle();
    EXPECT_TRUE(Shown("Canvas/Newsletter"));
    EXPECT_EQ(calls.size(), 1u);

    // A rejected send leaves it pending; a failed lookup calls it once with failure.
    Type("Canvas/Newsletter/Inputs/NameInput", "");
    Tap("Canvas/Newsletter/Send");
    // Outlasts the half second of error marking, during which the send button is disabled and the
    // next tap would do nothing.
    runtime->RunFor(0.6);
    EXPECT_TRUE(subscribe->HasPendingCaller());
    AddFault(R"({"route":"/wp-json/wp/v2/leeds","method":"GET","status":500,"times":1})");
    Register("Ana", "ana@exemplo.com.br");
    AwaitNetwork();
    ASSERT_EQ(calls.size(), 2u);
    // On failure the caller gets empty texts, not what was typed, so it has to look at the success
    // flag first.
    EXPECT_EQ(calls[1].name, "");
    EXPECT_EQ(calls[1].email, "");
    EXPECT_FALSE(calls[1].success);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "HTTP/1.1 500"));
    EXPECT_FALSE(SendEnabled()) << "stays disabled until the panel closes";
    EXPECT_TRUE(Shown("Canvas/Newsletter"));

    // The next attempt succeeds; nobody is waiting any more.
    Tap("Canvas/Newsletter/Close");
    Settle();
    // Closing and reopening the panel is what makes the send button usable again after a failed
    // attempt.
    OpenNewsletter();
    Register("Ana", Unique("ana"));
    AwaitNetwork();
    EXPECT_EQ(StoredInt(SettingsKeys::kLoginOK), 1);
    // The failure already used up the waiting caller, so a later success must not reach it a
    // second time.
    EXPECT_EQ(calls.size(), 2u);
    Settle();  // the panel slides away

    // Pending again, then called once with the new identity.
    engine::Settings::Current().WriteText(SettingsKeys::kUserName, "");
    // The last attempt left a login flag of 1 and a valid address, but the blank name alone makes
    // the user incomplete, so the caller waits again.
    subscribe->GetUserData(record);
    Settle();
    const std::string email = Unique("bia");
    Register("Bia", email);
    AwaitNetwork();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].name, "Bia");
    EXPECT_EQ(calls[2].email, email);
    EXPECT_TRUE(calls[2].success);
}

// Covers an error status and an answer that is not JSON. Taking either for "no such lead" could
// create a duplicate for somebody who already has one.
TEST_F(MenuSubscribeTest, ALookupThatFailsOrCannotBeReadCreatesNoLead) {
    for (const char* fault : {R"({"route":"/wp-json/wp/v2/leeds","method":"GET","status":503})",
                              R"({"route":"/wp-json/wp/v2/leeds","method":"GET","not_json":true})"}) {
        SCOPED_TRACE(fault);
        Fresh();
        // Neither fault has a limit on its uses, so the previous case's fault is removed before
        // the next is added.
        httplib::Client(server->BaseUrl()).Delete("/__faults");
        AddFault(fault);
        LoadMenu();
        OpenNewsletter();
        Register("Ana", Unique("falha"));
        AwaitNetwork();
        // One lookup means that it is not repeated after the failure and that no favourites are
        // loaded.
        EXPECT_EQ(Lookups(), 1u);
        EXPECT_EQ(Creations(), 0u) << "an unreadable answer is not \"no lead\"";
        EXPECT_EQ(StoredInt(SettingsKeys::kLoginOK, -1), 0);
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
    }
}

// The waiting trip may be forgotten only once a lead holds it. Removing it before the creation
// succeeded would lose the user's choice.
TEST_F(MenuSubscribeTest, AFailedCreationKeepsTheWaitingTripForTheNextAttempt) {
    engine::Settings::Current().WriteInt(SettingsKeys::kToFavorite, 12);
    LoadMenu();
    OpenNewsletter();
    const std::string email = Unique("refeita");
    // Routes also match longer paths, as the fault on "leeds/" does for updates by id. "exact"
    // limits this one to the creation.
    AddFault(R"({"route":"/wp-json/wp/v2/leeds","method":"POST","exact":true,"status":500,"times":1})");
    Register("Rita", email);
    AwaitNetwork();
    EXPECT_EQ(Creations(), 1u);
    EXPECT_EQ(engine::Settings::Current().ReadInt(SettingsKeys::kToFavorite), 12);
    EXPECT_TRUE(ServerLeads(email).empty());

    Tap("Canvas/Newsletter/Close");
    Settle();
    OpenNewsletter();
    Register("Rita", email);
    AwaitNetwork();
    // The repeated send finds no lead, creates one and passes on the 12 kept from the first
    // attempt.
    EXPECT_EQ(ServerTrips(email), (std::vector<int64_t>{12}));
    EXPECT_FALSE(engine::Settings::Current().Contains(SettingsKeys::kToFavorite));
}

TEST_F(MenuSubscribeTest, TheFirstRunForgetsAStoredAddressTheCheckRejects) {
    const struct {
        const char* email;
        int loginOK;
    } cases[] = {{"ana@exemplo", 0}, {"ana@exemplo.com.br", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        Fresh();
        // StoreUser writes a login flag of 1 in both cases, so the 0 expected for "ana@exemplo"
        // can only come from the panel's own check.
        StoreUser("Ana", c.email);
        LoadMenu();
        OpenNewsletter();  // the panel first runs when first shown
        runtime->RunFor(0.6);
        EXPECT_TRUE(log->Contains(std::string("EMAIL USuARIO: ") + c.email));
        EXPECT_EQ(subscribe->checkIfLogin, c.loginOK);
        EXPECT_EQ(Stored(SettingsKeys::kUserEmail), c.loginOK ? c.email : "");
        EXPECT_EQ(subscribe->inputEmail->GetText(), c.email) << "the inputs show what was read";
        EXPECT_EQ(subscribe->inputName->GetText(), "Ana");
    }
}

// The older registration and the skip have no buttons in the menu; buttons that bind them
// are added to the panel here and touched.
TEST_F(MenuSubscribeTest, TheLegacyRegistrationStoresTheUserOnceAndOpensTheErrorPanelOnFailure) {
    const std::string email = Unique("legado");
    StoreUser("Leo", email);
    // Takes back the login flag StoreUser has just set, while the name and address stay. Nothing
    // is typed later, yet the request must carry both.
    engine::Settings::Current().WriteInt(SettingsKeys::kLoginOK, 0);
    LoadMenu();
    // Adds a button under the panel so that the action is reached by a real touch. The callback
    // holds copies of the handle and the action because it outlives this call, and it tests the
    // handle since the panel goes away with its scene.
    auto addButton = [&](const char* name, float x, std::function<void(MenuSubscribe&)> action) {
        engine::Object* o = ui::Node(&subscribe->GetObject(), name, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, 260}, {300, 100});
        ui::Tappable(o)->onClick.Add([s = subscribe, action] { if (s) action(*s); });
    };
    // The centres lie 400 apart and each button is 300 wide, which leaves a gap of 100, so a touch
    // cannot land on the wrong one.
    addButton("Legacy", -200, [](MenuSubscribe& s) { s.Register(); });
    addButton("Skip", 200, [](MenuSubscribe& s) { s.SkipRegister(); });
    OpenNewsletter();
    runtime->RunFor(0.6);
    ASSERT_EQ(subscribe->checkIfLogin, 0);

    Tap("Canvas/Newsletter/Legacy");
    AwaitNetwork();
    const auto seen = Journal();
    const auto legacy = std::find_if(seen.begin(), seen.end(), [](const Seen& r) { return r.path == "/legacy/auth/register"; });
    ASSERT_NE(legacy, seen.end());
    EXPECT_EQ(legacy->form, (Pairs{{"name", "Leo"}, {"email", email}}));
    EXPECT_EQ(StoredInt(SettingsKeys::kLoginOK), 1);
    EXPECT_TRUE(engine::Settings::Current().Contains(SettingsKeys::kUserDestiny));
    Settle();
    EXPECT_FALSE(Shown("Canvas/Newsletter"));

    OpenNewsletter();
    // Without this the later check would pass even if the failure path never enabled the button.
    subscribe->buttonSendConfirm->interactable = false;  // as after a send
    AddFault(R"({"route":"/legacy/auth/register","status":500})");
    Tap("Canvas/Newsletter/Legacy");
    AwaitNetwork();
    Settle();
    EXPECT_TRUE(Shown("Canvas/ErrorConection"));
    EXPECT_TRUE(SendEnabled());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "HTTP/1.1 500"));

    Tap("Canvas/ErrorConection/Close");
    Settle();
    // The scene has the same name before and after, so the name cannot prove a reload. This handle
    // to the old manager does, by becoming empty when its object is destroyed.
    const engine::Handle<MenuManagment> before = manager;
    Tap("Canvas/Newsletter/Skip");
    runtime->RunFrames(2);
    EXPECT_FALSE(before) << "\"Menu\" was loaded again";
    EXPECT_EQ(runtime->GetScenes().Active()->GetName(), "Menu");
}
