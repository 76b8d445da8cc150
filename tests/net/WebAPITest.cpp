/*
 * Checks WebAPI and the request layer below it against a test server: JSON calls, textures, video
 * downloads and the service's own lifetime. A request is started, frames are run until its
 * callback has come, and then the result, the log and the files on disk are compared. Results
 * arrive through callbacks in later frames, so nearly every test waits with RunUntil and several
 * run further frames to catch a second call. Videos are put into the server's data folder first
 * and faults are added before the request. Downloads share one service and run one at a time.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <random>
#include <set>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "net/LeadRecords.h"
#include "net/WebAPI.h"
#include "tests/net/NetTestSupport.h"

using namespace velunor_test;
using net::RequestResult;
using net::WebAPI;
namespace fs = std::filesystem;

namespace {

// The fixed seed gives the same bytes on each run, and a shorter result is the beginning of a
// longer one.
std::string RandomBytes(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = char(random());
    return bytes;
}

// Bytes that begin as an MP4 does (an ftyp box), then noise.
std::string FakeMp4(size_t size) {
    // At least 32 bytes, so the 24-byte box below fits and replacing it does not change the size.
    std::string bytes = RandomBytes(std::max<size_t>(size, 32));
    // The length is explicit because the box contains zero bytes; its first four bytes hold the
    // same number, 0x18 = 24. The literal is split after \x18 because the f of ftyp would
    // otherwise be read as a further hex digit.
    const std::string box("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24);
    bytes.replace(0, box.size(), box);
    return bytes;
}

// A missing folder counts as having no temporary files, since the iterator would throw on it. The
// search goes into subfolders, so callers can pass the app's whole folder.
bool HasTemporaryFiles(const fs::path& folder) {
    if (!fs::exists(folder)) return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".download") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(WebQuery, BuildsQueryAndChecksFileNames) {
    struct Case { net::Pairs args; std::string expected; };
    // A query keeps its keys as written and encodes only the values, so the brackets stay. The
    // form body below encodes keys as well and turns [email] into %5Bemail%5D.
    const Case cases[] = {
        {{}, "x"},
        {{{"a", "1"}, {"b", "2"}}, "x?a=1&b=2"},
        {{{"filter[meta_value]", "a&b=c #d"}}, "x?filter[meta_value]=a%26b%3Dc%20%23d"},
    };
    for (const auto& c : cases) EXPECT_EQ(net::WithQuery("x", c.args), c.expected);
    EXPECT_EQ(net::FormBody({{"title", "a b"}, {"fields[email]", "x&y"}}), "title=a%20b&fields%5Bemail%5D=x%26y");

    // Single dots are fine anywhere inside a name, but two in a row are refused even in a..b,
    // which would not leave the folder.
    for (const char* good : {"trip.mp4", "1234", "a.b.c"}) EXPECT_TRUE(net::IsSafeFileName(good)) << good;
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("../x"),
                                  std::string("a/b"), std::string("a\\b"), std::string("a..b"), std::string("a\0b", 3)})
        EXPECT_FALSE(net::IsSafeFileName(bad)) << bad;
}

class WebAPITest : public NetTest {
protected:
    // The scene has to be loaded before Instance is asked for, because the service belongs to it.
    void SetUp() override {
        NetTest::SetUp();
        LoadScene("Main");
        api = WebAPI::Instance();
        ASSERT_NE(api, nullptr);
    }

    // One text request; counts calls so "exactly once" can be checked.
    struct Outcome {
        int calls = 0;
        RequestResult result;
    };
    // Starts the request and returns at once; the caller waits for calls to rise. The outcome is
    // shared with the callback, so it stays valid however late the answer comes.
    std::shared_ptr<Outcome> Get(const std::string& uri, net::Pairs headers = {}, net::Pairs args = {}) {
        auto outcome = std::make_shared<Outcome>();
        api->RequestJsonGET(uri, headers, args, [outcome](RequestResult r) { ++outcome->calls, outcome->result = r; });
        // A callback during the call would reach code that has not finished setting up, so each
        // request made through here is also checked for that.
        EXPECT_EQ(outcome->calls, 0) << "called back during the call";
        return outcome;
    }
    // Downloads one video; the result, or empty when no callback came.
    std::optional<RequestResult> Download(const std::string& name) {
        // The callback only fills this local list, so an empty optional means that no answer came,
        // and a failed download still returns its error text.
        std::vector<RequestResult> results;
        api->RequestDownloadVideo(name, {}, [](float) {}, [&](RequestResult r) { results.push_back(r); });
        if (!RunUntil([&] { return !results.empty(); })) return std::nullopt;
        return results[0];
    }
    fs::path Videos() const { return folder->path() / "videos"; }
    // Writes to the server's side. The file is then served under /videos/2019/, which is the route
    // the faults name, and lands in the app's videos/ folder only when downloaded.
    void PutVideo(const std::string& name, const std::string& bytes) {
        fs::create_directories(server->DataDir() / "videos");
        std::ofstream(server->DataDir() / "videos" / name, std::ios::binary) << bytes;
    }
    // Asks for credentials through a callback as the app does and runs frames until a token has
    // come.
    std::string Token() {
        std::string token;
        BlogAPI::Credentials::GetCredentials([&](const BlogAPI::Credentials& c) { token = c.token; });
        EXPECT_TRUE(RunUntil([&] { return !token.empty(); }));
        return token;
    }

    WebAPI* api = nullptr;
};

TEST_F(WebAPITest, FormPostAndQueryKeepAValueWithAmpersandWhole) {
    // Unencoded, the ampersand would end the value after ana, and the equals sign would turn the
    // rest into a field named bia.
    const std::string email = "ana&bia=1@example.test";
    const net::Pairs bearer{{"Authorization", "Bearer " + Token()}};
    auto created = std::make_shared<Outcome>();
    api->RequestJsonPOST(server->BaseUrl() + "/wp-json/wp/v2/leeds", bearer,
                         {{"title", "Ana & Bia"}, {"fields[email]", email}, {"status", "publish"}},
                         [created](RequestResult r) { ++created->calls, created->result = r; });
    ASSERT_TRUE(RunUntil([&] { return created->calls > 0; }));
    ASSERT_TRUE(created->result.success) << created->result.Text();

    // The same value now travels in a query instead of a form, so both encoders have to agree with
    // the server's decoding.
    auto found = Get(server->BaseUrl() + "/wp-json/wp/v2/leeds", bearer,
                     {{"filter[meta_key]", "email"}, {"filter[meta_value]", email}});
    ASSERT_TRUE(RunUntil([&] { return found->calls > 0; }));
    ASSERT_TRUE(found->result.success) << found->result.Text();
    std::vector<net::LeedData> leads;
    ASSERT_TRUE(net::FromJson(found->result.Text(), leads));
    // One match means that the search received the whole address, not just a part of it.
    ASSERT_EQ(leads.size(), 1u);
    EXPECT_EQ(leads[0].acf.email, email);
    EXPECT_EQ(leads[0].title.rendered, "Ana &amp; Bia");  // the server renders titles as HTML
}

// A server that hangs up on its first connection without a word, as a server does that
// gave up waiting for the request (a frame longer than its wait lay between the connect and
// the send), and answers "ok" on every later one.
class HangUpOnceServer {
public:
    // Port 0 lets the system choose a free port, which getsockname then reads back. If a step
    // fails, the port stays 0 and no thread starts, which the test detects by the address ending
    // in :0/.
    HangUpOnceServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            // The close sits in the loop's step, so it also runs after the continue below; that is
            // how the first connection is dropped without a byte read or sent.
            for (int fd; (fd = ::accept(listener_, nullptr, nullptr)) >= 0; ::close(fd)) {
                if (connections_++ == 0) continue;
                std::string request;
                char buffer[4096];
                // Reads up to the blank line that ends the headers, which is the whole request for
                // a GET without a body.
                for (ssize_t n; request.find("\r\n\r\n") == std::string::npos && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                    request.append(buffer, static_cast<size_t>(n));
                // Connection: close makes the client open a new connection for another request, so
                // the connection count equals the number of attempts.
                const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                [[maybe_unused]] const ssize_t sent = ::write(fd, answer.data(), answer.size());
            }
        });
    }
    ~HangUpOnceServer() {
        ::shutdown(listener_, SHUT_RDWR);   // ends the accept
        // Joining before closing the listener keeps the thread from accepting on a descriptor that
        // has already been closed. If setup failed there is no thread to join.
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Connections() const { return connections_; }

private:
    int listener_ = -1;
    int port_ = 0;
    // Counted on the server's thread and read on the test's, hence atomic.
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A GET that gets no answer at all is asked once more on a new connection; a form is never
// sent twice, since the server may have acted on it.
TEST_F(WebAPITest, ARequestThatGetsNoAnswerIsAskedAgainWhenItIsAGet) {
    const struct { bool post; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post ? "POST" : "GET");
        // A new server for each case, because only its first connection is dropped.
        HangUpOnceServer hangsUp;
        ASSERT_FALSE(hangsUp.Url().ends_with(":0/"));
        auto request = c.post ? net::WebRequest::PostForm(hangsUp.Url(), {}, {{"title", "Ana"}})
                              : net::WebRequest::Get(hangsUp.Url(), {});
        ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
        if (c.post) {
            EXPECT_FALSE(request->Succeeded());
            // One connection means the form went out once at most; the GET below needs two, one
            // dropped and one answered.
            EXPECT_EQ(hangsUp.Connections(), 1);
        } else {
            EXPECT_TRUE(request->Succeeded()) << request->Error();
            EXPECT_EQ(request->Body(), "ok");
            EXPECT_EQ(hangsUp.Connections(), 2);
        }
        EXPECT_EQ(log->Contains("asking again on a new connection"), !c.post);
        // The GET runs first and logs the retry, so without clearing, the POST case would find
        // that message and fail.
        log->Clear();
    }
}

TEST_F(WebAPITest, FailuresCallBackOnceWithTheErrorText) {
    auto missing = Get(server->BaseUrl() + "/wp-json/wp/v2/no-such-route/1");
    // Nothing is expected to listen on port 1, so this fails without an HTTP answer, while the
    // other request gets a 404 with a body. Both must still give a text.
    auto refused = Get("http://127.0.0.1:1/nothing");
    ASSERT_TRUE(RunUntil([&] { return missing->calls > 0 && refused->calls > 0; }));
    // Further frames after both answers would expose a second callback.
    runtime->RunFrames(5);
    for (const auto& outcome : {missing, refused}) {
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_FALSE(outcome->result.success);
        EXPECT_FALSE(outcome->result.Text().empty());
    }
    EXPECT_NE(missing->result.Text().find("404"), std::string::npos) << missing->result.Text();
}

TEST_F(WebAPITest, ImagesDecodeAndOtherBodiesFail) {
    struct Case { std::string path; int width, height; };
    const Case cases[] = {
        {"/media/photos/3281947201938471793-150.jpg", 150, 150},
        {"/media/photos/3281947201938510083-640.png", 640, 800},
        {"/media/photos/3281947201938509196-320.webp", 320, 168},
        {"/wp-json/wp/v2/posts", 0, 0},
    };
    // Results are stored by index because the answers may come in a different order from the
    // requests.
    std::vector<RequestResult> results(std::size(cases));
    int calls = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
        api->RequestTexture(server->BaseUrl() + cases[i].path, [&, i](RequestResult r) { results[i] = r, ++calls; });
    ASSERT_TRUE(RunUntil([&] { return calls == int(std::size(cases)); }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.width == 0) {
            EXPECT_FALSE(results[i].success);
            EXPECT_NE(results[i].Text().find("not a picture"), std::string::npos) << results[i].Text();
            continue;
        }
        ASSERT_TRUE(results[i].success) << c.path << ": " << results[i].Text();
        ASSERT_NE(results[i].Texture(), nullptr);
        EXPECT_EQ(results[i].Texture()->width, c.width) << c.path;
        EXPECT_EQ(results[i].Texture()->height, c.height) << c.path;
        // Four bytes for each pixel: the 150 by 150 picture needs 90000. Casting the first factor
        // makes the whole product a size_t.
        EXPECT_EQ(results[i].Texture()->pixels->size(), size_t(c.width) * c.height * 4);
    }
}

TEST_F(WebAPITest, DownloadReportsRisingProgressAndSavesTheWholeFile) {
    // 3 MiB, sent at a limited rate so that the transfer lasts long enough to report progress.
    const std::string bytes = FakeMp4(3 << 20);
    PutVideo("whole.mp4", bytes);
    AddFault(R"({"route":"/videos/2019/whole.mp4","trickle_bps":20000000})");
    std::vector<float> progress;
    std::vector<RequestResult> results;
    api->RequestDownloadVideo("whole.mp4", {}, [&](float p) { progress.push_back(p); },
                              [&](RequestResult r) { results.push_back(r); });
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    runtime->RunFrames(3);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].success) << results[0].Text();
    const fs::path target = Videos() / "whole.mp4";
    // On success the result's text is the path of the saved file; on failure the same call gives
    // the error text.
    EXPECT_EQ(results[0].Text(), target.string());
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_FALSE(HasTemporaryFiles(folder->path()));
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.front(), 0.0f);
    // Strictly greater, so reporting the same progress twice would fail as well.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_LE(progress.back(), 1.0f);
    EXPECT_TRUE(log->Contains("Starting download on url: " + api->videoBaseUrl + "whole.mp4"));
    EXPECT_TRUE(log->Contains("Saving video on path: " + target.string()));
}

TEST_F(WebAPITest, StopAfterProgressWritesNothingAndCallsNothing) {
    PutVideo("slow.mp4", FakeMp4(200000));
    // At this rate the 200000 bytes take far longer than the test waits, so the stop falls in the
    // middle of the transfer.
    AddFault(R"({"route":"/videos/2019/slow.mp4","trickle_bps":20000})");
    float last = 0;
    int callbacks = 0;
    api->RequestDownloadVideo("slow.mp4", {}, [&](float p) { last = p; }, [&](RequestResult) { ++callbacks; });
    // Waiting for the first progress makes sure that data is flowing before the second download
    // and the stop are tried.
    ASSERT_TRUE(RunUntil([&] { return last > 0; }));
    // One download at a time: a second one is refused and leaves the first running.
    std::vector<RequestResult> second;
    api->RequestDownloadVideo("idle.mp4", {}, [](float) {}, [&](RequestResult r) { second.push_back(r); });
    ASSERT_TRUE(RunUntil([&] { return !second.empty(); }));
    EXPECT_FALSE(second[0].success);
    EXPECT_NE(second[0].Text().find("already running"), std::string::npos);
    EXPECT_TRUE(api->IsDownloading());
    api->StopDownload();
    // Remembered so that progress arriving after the stop can be noticed.
    const float atStop = last;
    runtime->RunFrames(30);
    // A stopped download reports nothing, not even a failure, so a caller cannot wait for its
    // callback.
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(last, atStop);
    // The flag is down again after the stop has been handled, so it cannot end a later download.
    EXPECT_FALSE(api->stopDownload);
    EXPECT_FALSE(fs::exists(Videos() / "slow.mp4"));
    EXPECT_FALSE(HasTemporaryFiles(folder->path()));
    EXPECT_TRUE(log->Contains("StopDownload called!"));
    EXPECT_TRUE(log->Contains("Download Stopped!"));
}

TEST_F(WebAPITest, StopWhileIdleIsForgottenByTheNextDownload) {
    const std::string bytes = FakeMp4(100);
    PutVideo("idle.mp4", bytes);
    // No download is running to take up this request, so it must not be held over and cancel the
    // one started next.
    api->StopDownload();
    const auto result = Download("idle.mp4");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success) << result->Text();
    EXPECT_EQ(ReadFile(Videos() / "idle.mp4"), bytes);
}

TEST_F(WebAPITest, VideoNamesCannotReachTheAppsOwnFiles) {
    // A value in the app's real settings, to be read back at the end.
    runtime->GetSettings().WriteText("UserEmail", "ana@exemplo.com.br");
    std::ofstream(folder->path() / "config.json") << R"({"contentOrigin":")" << server->BaseUrl() << R"("})";
    // These names match files in the app's own folder. Downloads go to videos/, so each gets a
    // file of its own there and the originals stay as they were.
    for (const char* name : {"settings.db", "config.json", "events.jsonl"}) {
        PutVideo(name, FakeMp4(5000));
        const auto result = Download(name);
        ASSERT_TRUE(result) << name;
        ASSERT_TRUE(result->success) << name << ": " << result->Text();
        EXPECT_EQ(result->Text(), (Videos() / name).string());
    }
    EXPECT_EQ(ReadFile(folder->path() / "config.json"), R"({"contentOrigin":")" + server->BaseUrl() + R"("})");
    // After a restart the value has to come from the stored settings, so a replaced settings.db
    // could not hide behind what was still in memory.
    Restart();
    EXPECT_EQ(runtime->GetSettings().ReadText("UserEmail", ""), "ana@exemplo.com.br");
}

TEST_F(WebAPITest, OnlyVideosAreSaved) {
    const std::string mp4 = FakeMp4(4000);
    PutVideo("portal.mp4", mp4);
    PutVideo("html.mp4", "<!DOCTYPE html><html><body>Entre na rede</body></html>\n");
    PutVideo("tour", mp4);  // no extension: served as application/octet-stream
    PutVideo("tour-close.mp4", mp4);
    PutVideo("page-close.mp4", "<html><body>Entre na rede</body></html>\n");
    AddFault(R"({"route":"/videos/2019/portal.mp4","not_json":true})");  // a captive portal's page
    AddFault(R"({"route":"/videos/2019/tour-close.mp4","framing":"close"})");
    AddFault(R"({"route":"/videos/2019/page-close.mp4","framing":"close"})");
    // The name does not decide: html.mp4 is refused although it is called a video, and tour is
    // saved without an extension. The close framing repeats both outcomes for answers without a
    // length.
    struct Case { const char* name; bool saved; };
    for (const Case& c : {Case{"portal.mp4", false}, Case{"html.mp4", false}, Case{"page-close.mp4", false},
                          Case{"tour", true}, Case{"tour-close.mp4", true}}) {
        const auto result = Download(c.name);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->success, c.saved) << c.name << ": " << result->Text();
        EXPECT_EQ(fs::exists(Videos() / c.name), c.saved) << c.name;
        if (c.saved) EXPECT_EQ(ReadFile(Videos() / c.name), mp4) << c.name;
        else EXPECT_NE(result->Text().find("nothing was saved"), std::string::npos) << result->Text();
    }
    EXPECT_FALSE(HasTemporaryFiles(folder->path()));
}

TEST_F(WebAPITest, VideoNamesAreOnePathSegmentOfTheAddress) {
    // Equal beginnings but lengths of 3000, 3001 and 3002 bytes, so a mixed-up file shows in the
    // comparison.
    const std::string spaced = FakeMp4(3000), queried = FakeMp4(3001), other = FakeMp4(3002);
    PutVideo("meu video.mp4", spaced);
    // If the question mark were sent as it is, x=1 would become a query and the server would send
    // the 3002 bytes of tour.mp4 instead of these 3001.
    PutVideo("tour.mp4?x=1", queried);
    PutVideo("tour.mp4", other);
    for (const auto& [name, bytes] : {std::pair{"meu video.mp4", spaced}, std::pair{"tour.mp4?x=1", queried}}) {
        const auto result = Download(name);
        ASSERT_TRUE(result) << name;
        ASSERT_TRUE(result->success) << name << ": " << result->Text();
        EXPECT_EQ(ReadFile(Videos() / name), bytes) << name;
    }
    EXPECT_FALSE(fs::exists(Videos() / "tour.mp4"));
}

TEST_F(WebAPITest, CutOrMissingDownloadKeepsTheEarlierFile) {
    // Each cut file has 100000 bytes and stops after 5000; the first is caught by its stated
    // length, the second by the missing last chunk.
    PutVideo("cut.mp4", FakeMp4(100000));
    PutVideo("chunked-cut.mp4", FakeMp4(100000));
    PutVideo("close-cut.txt", "<html>" + std::string(100000, 'x'));
    AddFault(R"({"route":"/videos/2019/cut.mp4","cut_after":5000})");
    AddFault(R"({"route":"/videos/2019/chunked-cut.mp4","cut_after":5000,"framing":"chunked"})");
    // Without a length or chunks a cut looks whole; the video check refuses what is no video.
    AddFault(R"({"route":"/videos/2019/close-cut.txt","cut_after":5000,"framing":"close"})");
    // No download has run yet in this test, so the folder for the earlier copies may not exist.
    fs::create_directories(Videos());
    for (const char* name : {"cut.mp4", "chunked-cut.mp4", "close-cut.txt", "absent.mp4"}) {
        std::ofstream(Videos() / name) << "earlier copy";
        const auto result = Download(name);
        ASSERT_TRUE(result) << name;
        EXPECT_FALSE(result->success) << name;
        EXPECT_FALSE(result->Text().empty());
        // The old content survives each kind of failure, so the target may be replaced only once
        // the new download has been accepted.
        EXPECT_EQ(ReadFile(Videos() / name), "earlier copy") << name;
        EXPECT_FALSE(HasTemporaryFiles(folder->path()));
    }
}

// A run killed during a download leaves its temporary file; the next download of that video
// removes it, but never the one of another copy of the app that is still downloading.
TEST_F(WebAPITest, TheTemporaryFileOfAKilledRunGoesWithTheNextDownload) {
    PutVideo("left.mp4", FakeMp4(20000));
    // A child that exits at once supplies the id of a process that is certainly gone.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    // Until it has been waited for, an ended child still occupies its process id and could pass
    // for a running one.
    waitpid(gone, nullptr, 0);
    fs::create_directories(Videos());
    const fs::path killed = Videos() / (".left.mp4.download-" + std::to_string(gone));
    // Process 1 runs for as long as the system does, so this file stands for a download still in
    // progress elsewhere.
    const fs::path running = Videos() / ".left.mp4.download-1";
    for (const auto& file : {killed, running}) std::ofstream(file) << "part of a video";
    const auto result = Download("left.mp4");
    ASSERT_TRUE(result && result->success);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running)) << "the process is alive";
}

TEST_F(WebAPITest, ErrorTextsKeepTheStatusAndTheServersMessage) {
    // The two JSON requests and the download run side by side; the limit of one at a time applies
    // to downloads only.
    auto token = std::make_shared<Outcome>();
    api->RequestJsonPOST(server->BaseUrl() + "/wp-json/jwt-auth/v1/token", {},
                         {{"username", server->ServiceUser()}, {"password", "not-the-password"}},
                         [token](RequestResult r) { ++token->calls, token->result = r; });
    auto leads = Get(server->BaseUrl() + "/wp-json/wp/v2/leeds", {{"Authorization", "Bearer not-a-token"}});
    const std::string video = "missing.mp4";
    std::optional<RequestResult> download;
    api->RequestDownloadVideo(video, {}, [](float) {}, [&](RequestResult r) { download = r; });
    ASSERT_TRUE(RunUntil([&] { return token->calls > 0 && leads->calls > 0 && download; }));
    // The text is the status line, the word error and the message from the server's answer, so a
    // user sees the reason and not only the number.
    EXPECT_EQ(token->result.Text(), "HTTP/1.1 403 error: Unknown username or incorrect password.");
    EXPECT_EQ(leads->result.Text(), "HTTP/1.1 403 error: Malformed token");
    EXPECT_EQ(download->Text(), "HTTP/1.1 404 error: No such file.");
    EXPECT_FALSE(fs::exists(Videos() / video));
}

TEST_F(WebAPITest, BadVideoNamesFailWithoutWriting) {
    // Collects the paths of everything under the app's folder. Comparing two such sets reveals a
    // new or vanished file wherever it lies, though not a changed content.
    auto listing = [&] {
        std::set<fs::path> entries;
        for (const auto& e : fs::recursive_directory_iterator(folder->path())) entries.insert(e.path());
        return entries;
    };
    const auto before = listing();
    for (const std::string& name : {std::string(), std::string("../escape.mp4"), std::string("a/b.mp4"),
                                   std::string("a\\b.mp4"), std::string("a\0b", 3)}) {
        std::vector<RequestResult> results;
        api->RequestDownloadVideo(name, {}, [](float) {}, [&](RequestResult r) { results.push_back(r); });
        // The refusal needs no network, yet it still comes in a later frame like other results, so
        // callers can rely on one order.
        EXPECT_TRUE(results.empty());
        ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
        EXPECT_FALSE(results[0].success);
        EXPECT_NE(results[0].Text().find("not a plain file name"), std::string::npos);
    }
    // The listing covers the app's folder only; this looks one level above it, where ../escape.mp4
    // would land if joined to that folder.
    EXPECT_FALSE(fs::exists(folder->path().parent_path() / "escape.mp4"));
    EXPECT_EQ(before, listing());
}

TEST_F(WebAPITest, DuplicateIsRemovedAndInstanceFollowsTheScene) {
    engine::Scene* scene = runtime->GetScenes().Active();
    engine::Object* second = scene->CreateRoot("Second");
    // The first instance stays in charge; the newcomer logs a warning at once but is removed only
    // in the next frame, hence the Frame call before the check.
    second->Add<WebAPI>();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "WebAPI already exist in scene and this is destroyed!"));
    EXPECT_EQ(WebAPI::Instance(), api);
    runtime->Frame();
    EXPECT_EQ(second->Find<WebAPI>(), nullptr);
    // Only the surplus component goes; the object that carried it stays.
    EXPECT_EQ(second->GetName(), "Second");

    // A handle turns false when its component is gone, which a raw pointer such as api cannot
    // show. After the scene change api must not be used any more.
    engine::Handle<WebAPI> first = api;
    LoadScene("Other");
    EXPECT_FALSE(first);
    WebAPI* fresh = WebAPI::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetObject().GetName(), "WebAPI");
    // The new service lives in the new scene, so it was made for that scene and not carried over.
    EXPECT_EQ(fresh->GetObject().GetScene(), runtime->GetScenes().Active());
}

TEST_F(WebAPITest, RequestOfAGoneServiceNeverCallsBack) {
    // An empty component whose only use is to own a routine independently of the service.
    class Screen : public engine::Component {};
    // Started on the service, or awaited from a routine of a screen that outlives it.
    for (bool awaited : {false, true}) {
        SCOPED_TRACE(awaited ? "awaited by a screen" : "started on the service");
        // The first round destroyed the service, so the pointer has to be fetched again for the
        // second.
        api = WebAPI::Instance();
        // The 300 ms delay leaves time to destroy the service while its request is still open.
        AddFault(R"({"route":"/wp-json/wp/v2/posts","delay_ms":300})");
        const std::string url = server->BaseUrl() + "/wp-json/wp/v2/posts";
        auto outcome = std::make_shared<Outcome>();
        bool screenWentOn = false;
        Screen* screen = runtime->GetScenes().Active()->CreateRoot("Screen")->Add<Screen>();
        if (awaited) {
            // Everything is passed as a parameter, not captured: the lambda is gone after this
            // statement, while the coroutine keeps its own copies of its parameters. The flag is a
            // reference to a variable that lives to the end of the round.
            screen->StartRoutine([](WebAPI* service, std::string uri, std::shared_ptr<Outcome> o, bool& wentOn) -> engine::Routine {
                auto note = [o](RequestResult r) { ++o->calls, o->result = r; };  // named: see Routine.h
                co_await service->IERequestJsonGET(uri, {}, {}, note);
                wentOn = true;
            }(api, url, outcome, screenWentOn));
        } else {
            outcome = Get(url);
        }
        runtime->Frame();
        runtime->Destroy(&api->GetObject());
        runtime->Frame();
        // The screen still exists here, so its routine ended because the service it was awaiting
        // went away.
        EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u) << "the screen's routine ended with the service";
        // The server's delay runs in real time, so frames alone might finish too early; 400 ms
        // lets the delayed answer fall due before the last checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        runtime->RunFrames(30);
        EXPECT_EQ(outcome->calls, 0);
        EXPECT_FALSE(screenWentOn);
        EXPECT_EQ(net::Network::Get().RunningCount(), 0u);
        runtime->Destroy(&screen->GetObject());
        // Faults stay on the server until deleted, so the next round would otherwise start with
        // this one still active.
        httplib::Client(server->BaseUrl()).Delete("/__faults");
    }
}

TEST_F(WebAPITest, CheckFileExistLoadsOnlyPresentFilesThatDecode) {
    // A small known texture, so it shows whether a failed load wrote to it. The colour's highest
    // byte is the first byte of the pixel, hence 0x11 below.
    engine::Texture texture = engine::Texture::Solid(2, 3, 0x11223344);
    EXPECT_FALSE(api->CheckFileExist("missing.jpg", texture));
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texture.Pixels()[0], 0x11);
    EXPECT_FALSE(api->CheckFileExist("../missing.jpg", texture));

    const fs::path photo = fs::path(VELUNOR_ASSETS_DIR_FOR_TESTS) / "demo-content/photos/3281947201938471793-150.jpg";
    // The copy goes under a plain name into the service's own folder, because CheckFileExist takes
    // a name within that folder and not a path.
    fs::copy_file(photo, api->ImagesFolder() / "1.jpg");
    std::ofstream(api->ImagesFolder() / "2.jpg") << "damaged";
    EXPECT_TRUE(api->CheckFileExist("1.jpg", texture));
    EXPECT_GT(texture.width, 2);
    // A file that does not decode counts as absent, so its picture is fetched again.
    const int width = texture.width;
    EXPECT_FALSE(api->CheckFileExist("2.jpg", texture));
    // The damaged file must leave the texture loaded just before as it was, so a caller can go on
    // using it.
    EXPECT_EQ(texture.width, width);
}
