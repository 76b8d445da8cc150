// The contact panel against the stand-in's contact endpoint, and the older chat panel.
#include "tests/leads/LeadsFixture.h"


#include "app/UiKit.h"
#include "contact/ChatController.h"
#include "contact/ChatControllerFake.h"
#include "engine/ui/Text.h"

using namespace velunor_test;

namespace {

class ChatControllerTest : public LeadsTest {
public:
    // Works from the main menu and also when the options menu is already open, as after closing
    // the form; the menu button is tapped only in the first case.
    void OpenContact() {
        if (manager->currentMenu == MenuTypes::Main) Tap("Canvas/Header/MenuButton");
        Settle();
        Tap("Canvas/OptionsMenu/Contact");
    }
    // The one fault the stand-in applies from now on, with a fresh log.
    void OnlyFault(const char* fault) {
        // Faults set for an earlier case are removed first, so they cannot pile up. Clearing the
        // log matters as much: an "Erro: " left by one case would satisfy the check of the next.
        httplib::Client(server->BaseUrl()).Delete("/__faults");
        AddFault(fault);
        log->Clear();
    }
    // Typing replaces a field's text, and an empty string empties it; the case loops depend on
    // this, since they refill the same open form.
    void Fill(const std::string& name, const std::string& email, const std::string& msg) {
        Type("Canvas/Contact/Form/Fields/NameInput", name);
        Type("Canvas/Contact/Form/Fields/EmailInput", email);
        Type("Canvas/Contact/Form/Fields/MsgInput", msg);
    }
    // True means that the mark beside that field is showing, so the form refused its text.
    struct Marks {
        bool name, email, msg;
        friend bool operator==(const Marks&, const Marks&) = default;
    };
    Marks Shown3() {
        return {Shown("Canvas/Contact/Form/Fields/NameInputMark"), Shown("Canvas/Contact/Form/Fields/EmailInputMark"),
                Shown("Canvas/Contact/Form/Fields/MsgInputMark")};
    }
    // Keeps the requests to the contact endpoint in the order of the journal and leaves out those
    // to other paths.
    std::vector<Seen> Sent() {
        std::vector<Seen> out;
        for (const Seen& s : Journal())
            if (s.path == "/apiv2/") out.push_back(s);
        return out;
    }
};

// Lives in the namespace that encloses Marks, where gtest finds it by argument-dependent lookup
// and prints named values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const ChatControllerTest::Marks& m) {
    return out << "name " << m.name << ", email " << m.email << ", msg " << m.msg;
}

}  // namespace

TEST_F(ChatControllerTest, OneTapDecidesAllThreeMarksAndNothingIsSentWhileOneShows) {
    LoadMenu();
    OpenContact();
    EXPECT_TRUE(Shown("Canvas/Contact/Form"));
    // Each row gives the whole expected state, so marks left by the previous row must also
    // disappear. The refused addresses have a one-letter ending, a one-letter domain label and an
    // IP part above 255.
    const struct {
        const char *name, *email, *msg;
        Marks marks;
    } cases[] = {
        {"", "", "", {true, true, true}},
        {"Ana", "ana@exemplo.com.br", "", {false, false, true}},
        {"", "a@exemplo.com", "Olá", {true, false, false}},  // a one-letter name before the "@" is fine
        {"Ana", "ana@exemplo.c", "Olá", {false, true, false}},
        {"Ana", "ana@e.com.br", "Olá", {false, true, false}},
        {"Ana", "ana@256.1.1.1", "Olá", {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.email + " / " + c.msg);
        Fill(c.name, c.email, c.msg);
        Tap("Canvas/Contact/Form/Send");
        // Waits even though no request is expected, so that one sent by mistake would have reached
        // the journal before the check after the loop.
        AwaitNetwork();
        EXPECT_EQ(Shown3(), c.marks);
    }
    EXPECT_TRUE(Sent().empty());

    Fill("Ana Souza", "ana@10.0.0.255", "Quero viajar à Toscana & ao Quioto");
    Tap("Canvas/Contact/Form/Send");
    AwaitNetwork();
    EXPECT_EQ(Shown3(), (Marks{false, false, false}));
    const auto sent = Sent();
    // Exactly one request, counting the six refused taps before it; being fatal, it also guards
    // the access to sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form, (Pairs{{"name", "Ana Souza"}, {"email", "ana@10.0.0.255"}, {"msg", "Quero viajar à Toscana & ao Quioto"}}));
    EXPECT_TRUE(Shown("Canvas/Contact/Form/Confirm"));
    EXPECT_TRUE(log->Contains("Envio com sucesso!!"));

    Tap("Canvas/Contact/Form/Confirm/Ok");
    EXPECT_FALSE(Shown("Canvas/Contact/Form"));
    OpenContact();
    EXPECT_EQ(At("Canvas/Contact/Form/Fields/NameInput")->Find<engine::InputField>()->GetText(), "") << "closing cleaned the form";
    EXPECT_FALSE(Shown("Canvas/Contact/Form/Confirm"));
}

TEST_F(ChatControllerTest, OnlyTheExactAnswerEnviadoIsASuccess) {
    LoadMenu();
    OpenContact();
    // The first body differs from the accepted answer only by a trailing space, so trimming the
    // answer before comparing would break this case. The second fails by its status, which must
    // appear in the log; the third is a normal response with another text.
    const struct {
        const char* fault;
        const char* logged;
    } cases[] = {
        {R"({"route":"/apiv2/","body":"enviado "})", "Erro: "},
        {R"({"route":"/apiv2/","status":500})", "Erro: HTTP/1.1 500"},
        {R"({"route":"/apiv2/","body":"erro"})", "Erro: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        OnlyFault(c.fault);
        Fill("Ana", "ana@exemplo.com.br", "Olá");
        Tap("Canvas/Contact/Form/Send");
        AwaitNetwork();
        EXPECT_TRUE(Shown("Canvas/Contact/Form/Failed"));
        EXPECT_FALSE(Shown("Canvas/Contact/Form/Confirm"));
        EXPECT_TRUE(log->Contains(c.logged));
        EXPECT_FALSE(log->Contains("Envio com sucesso!!"));
        // Dismisses the notice but not the form: the next case fills the same form without opening
        // it again.
        Tap("Canvas/Contact/Form/Failed/Ok");
        EXPECT_FALSE(Shown("Canvas/Contact/Form/Failed"));
        EXPECT_EQ(At("Canvas/Contact/Form/Fields/MsgInput")->Find<engine::InputField>()->GetText(), "Olá")
            << "the texts stay for another try";
    }
}

// The form closed while its message is on the way: the answer that comes afterwards is the
// closed form's, and the form opens clean again, without a notice over the empty fields.
TEST_F(ChatControllerTest, AnAnswerThatComesAfterTheFormClosedIsNotShownWhenItOpensAgain) {
    LoadMenu();
    // The 600 ms delay keeps the answer on its way while the form is closed. Success and failure
    // are both tried because each has its own notice that could turn up late.
    const struct {
        const char* fault;
        const char* logged;
    } cases[] = {
        {R"({"route":"/apiv2/","delay_ms":600})", "Envio com sucesso!!"},
        {R"({"route":"/apiv2/","delay_ms":600,"status":500})", "Erro: HTTP/1.1 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        OnlyFault(c.fault);
        OpenContact();
        Fill("Ana", "ana@exemplo.com.br", "Olá");
        Tap("Canvas/Contact/Form/Send");
        Tap("Canvas/Contact/Form/Close");
        AwaitNetwork();
        // Without this proof that the answer was handled, the missing notices below would show
        // nothing: they would be absent too if the request had never finished.
        ASSERT_TRUE(log->Contains(c.logged)) << "the answer came";
        OpenContact();
        EXPECT_TRUE(Shown("Canvas/Contact/Form/Send"));
        EXPECT_FALSE(Shown("Canvas/Contact/Form/Confirm"));
        EXPECT_FALSE(Shown("Canvas/Contact/Form/Failed"));
        // Leaves the form closed, so that the next round's OpenContact starts from the menu again.
        Tap("Canvas/Contact/Form/Close");
    }
}

TEST_F(ChatControllerTest, TheRequestGoesWhenTheRoutineIsStoppedWhileItWaits) {
    LoadMenu();
    OpenContact();
    AddFault(R"({"route":"/apiv2/","delay_ms":3000})");
    Fill("Ana", "ana@exemplo.com.br", "Olá");
    Tap("Canvas/Contact/Form/Send");
    // The journal entry shows that the server has the request, while the 3-second delay holds back
    // the answer, so the transfer is surely still running when the panel is destroyed.
    ASSERT_TRUE(RunUntil([&] { return Sent().size() == 1; }));
    ASSERT_EQ(net::Network::Get().RunningCount(), 1u);
    runtime->Destroy(At("Canvas/Contact"));
    // One frame is enough for the destruction to stop the transfer; it is far shorter than the
    // delay, so a count of 0 cannot come from the request finishing by itself.
    runtime->Frame();
    EXPECT_EQ(net::Network::Get().RunningCount(), 0u) << "the transfer was stopped, not left running";
    runtime->RunFrames(3);
    // Stopping the transfer must not be reported as a failed send, not even a few frames later.
    EXPECT_FALSE(log->Contains("Erro: "));
}

TEST_F(ChatControllerTest, TheOlderChatGreetsTheRegisteredUserAndListsWhatIsTyped) {
    LoadMenu();
    // The older panel is not in the menu; an author's copy of it, with a button that opens it.
    engine::Object* canvas = At("Canvas");
    engine::Object* panel = ui::Fill(canvas, "Chat");
    auto* chat = panel->Add<ChatController>();
    engine::Object* body = ui::Fill(panel, "Body");
    // Only the body starts hidden; the panel that carries the controller stays active.
    body->Deactivate();
    ui::Picture(body, ui::kPanel)->catchesTouches = true;
    engine::Object* rows = ui::Fill(body, "Rows", 0, 300, 0, 0);
    chat->chatContent = rows;
    chat->inputField = ui::Node(body, "Input", {0, 0}, {1, 0}, {0.5f, 0}, {0, 160}, {-200, 100})->Add<engine::InputField>();
    engine::Object* send = ui::Node(body, "Send", {1, 0}, {1, 0}, {1, 0}, {0, 160}, {180, 100});
    // The handler holds a Handle and tests it before the call, so a tap after the controller is
    // destroyed does nothing; a raw pointer would dangle.
    ui::Tappable(send)->onClick.Add([c = engine::Handle<ChatController>(chat)] { if (c) c->SendChatMessage(); });
    engine::Object* close = ui::Node(body, "Close", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    ui::Tappable(close)->onClick.Add([c = engine::Handle<ChatController>(chat)] { if (c) c->CloseChat(); });
    auto row = [](engine::Object& o) { ui::Label(&o, "Text", "", 34); };
    // Both templates build the same kind of row, a child with a Text, so `texts` can read greeting
    // rows and typed rows alike.
    chat->labelTemplate = row;
    chat->labelTemplate_SERVER = row;
    chat->menuSubscribe = manager->menuSubscribe;
    // The opening button sits in the header because the body is hidden until the chat opens, and a
    // button inside it could not be tapped.
    engine::Object* open = ui::Node(At("Canvas/Header"), "Chat", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {200, 60});
    ui::Tappable(open)->onClick.Add([c = engine::Handle<ChatController>(chat)] { if (c) c->OpenChat(); });
    auto texts = [&] {
        std::vector<std::string> out;
        for (size_t i = 0; i < rows->ChildCount(); ++i) out.push_back(rows->Child(i)->FindInChildren<engine::Text>()->text);
        return out;
    };
    // "Ana" here is the name passed to Register below; the two must agree.
    const std::vector<std::string> greeting{"Olá Ana!", "Não há nenhum atendente disponível no momento.",
                                            "Envie sua mensagem que entraremos em contato quando possível!"};

    // Nobody registered: the registration opens first, and the greeting follows it.
    Tap("Canvas/Header/Chat");
    Settle();
    EXPECT_TRUE(Shown("Canvas/Newsletter"));
    EXPECT_FALSE(Shown("Canvas/Chat/Body"));
    Register("Ana", "ana-chat@exemplo.com.br");
    AwaitNetwork();
    Settle();
    EXPECT_TRUE(Shown("Canvas/Chat/Body"));
    EXPECT_EQ(texts(), greeting);

    Type("Canvas/Chat/Body/Input", "Oi");
    Tap("Canvas/Chat/Body/Send");
    // A typed line is appended after the greeting with the prefix " -> ", so it is the last row.
    EXPECT_EQ(texts().back(), " -> Oi");
    EXPECT_EQ(chat->inputField->GetText(), "");
    EXPECT_TRUE(Sent().empty()) << "nothing is sent";

    Tap("Canvas/Chat/Body/Close");
    // The rows are counted after one frame, which gives their removal time to take effect.
    runtime->Frame();
    EXPECT_TRUE(texts().empty());
    EXPECT_FALSE(Shown("Canvas/Chat/Body"));
    // Registered now: greeted at once.
    Tap("Canvas/Header/Chat");
    // No frame is run between the tap and this check, so the greeting must be there within the tap
    // itself. Equality with the three lines also shows that the earlier "Oi" did not come back.
    EXPECT_EQ(texts(), greeting);
}
