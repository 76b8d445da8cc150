// The news feed: HTML to plain text of a 50 KB post body against gumbo's own parse of it;
// keeping a 1080p picture (decode, JPEG encode, write) against TurboJPEG's decode and encode;
// opening the news panel on 10 posts and 100 photo posts from the stand-in, up to its first
// page listed with its pictures, with frames back to back, against the same requests, parses
// and decodes done directly with libcurl, Boost.JSON and TurboJPEG; and the longest frame of
// that opening with frames paced at 60 per second. Run with 2>/dev/null: the app logs.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <gumbo.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <boost/json.hpp>

#include "bench/BenchSupport.h"
#include "bench/StandIn.h"
#include "app/MenuScene.h"
#include "engine/ImageDecoder.h"
#include "engine/ImageEncoder.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"
#include "engine/ui/RawImage.h"
#include "net/BlogRecords.h"
#include "net/Config.h"
#include "net/PictureCache.h"
#include "net/WebRequest.h"
#include "news/HtmlUtilities.h"
#include "news/INewsButton.h"
#include "news/INewsController.h"
#include "shell/MenuManagment.h"
#include "tests/support/ContentServerProcess.h"
#include "trips/Trip.h"

namespace fs = std::filesystem;
namespace json = boost::json;
using velunor_test::ContentServerProcess;

namespace {

// The iterators take every byte as it is, whitespace included. A file that can't be opened gives
// an empty string, which json::parse then refuses by throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path DemoFolder() { return engine::Resources::FindAssetsFolder() / "demo-content"; }

// ---- HTML to plain text -------------------------------------------------------------

// The demo posts' bodies, one after the other, up to 50 KB.
const std::string& Body50K() {
    // Built once, on the first call, and kept until exit, so both HTML benchmarks work on the same
    // bytes and later calls only return the reference.
    static const std::string body = [] {
        const json::value posts = json::parse(ReadFile(DemoFolder() / "posts.json"));
        std::string out;
        // Whole passes over the posts are appended until at least 51,200 bytes are there, so at
        // least one post needs a non-empty body for this to end. The resize then cuts to exactly
        // 51,200, wherever in the HTML that falls.
        while (out.size() < 50 * 1024)
            for (const auto& post : posts.as_array()) out += std::string(post.at("content").as_string());
        out.resize(50 * 1024);
        return out;
    }();
    return body;
}

void BM_HtmlToText_ConvertToPlainText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HtmlUtilities::ConvertToPlainText(Body50K()));
    // Bytes rather than rounds make this comparable with the gumbo benchmark: both count 51,200
    // for an iteration.
    state.SetBytesProcessed(int64_t(state.iterations() * Body50K().size()));
}

// Times only building gumbo's tree and freeing it; no text is taken out of it.
void BM_HtmlToText_GumboParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, Body50K().data(), Body50K().size());
        benchmark::DoNotOptimize(out);
        // Needs the same options as the parse, as they hold the allocator pair the tree was made
        // with. The tree also points into the parsed text, which is a static string and so
        // outlives it.
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * Body50K().size()));
}

// ---- Keeping a 1080p picture ----------------------------------------------------------

// A 1920x1080 photo-like JPEG, as a server might send it.
const std::string& Picture1080p() {
    // Made once, with a fixed seed, so the noise is the same in every run. The noise of 0 to 23 on
    // top of smooth waves adds fine detail that keeps JPEG from shrinking the picture like a plain
    // gradient.
    static const std::string jpeg = [] {
        constexpr int w = 1920, h = 1080;
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        std::mt19937 random(5);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows follow each other without padding, 4 bytes a pixel: x = 2, y = 1 starts at
                // (1920 + 2) * 4 = 7688.
                uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                const double wave = std::sin(x * 0.01) * std::cos(y * 0.013);
                // wave stays within -1 to 1, so this channel runs from 120 - 90 = 30 to 120 + 90 +
                // 23 = 233. The clamp starts to matter once these constants change: converting a
                // double that doesn't fit to uint8_t is undefined.
                p[0] = uint8_t(std::clamp(120 + 90 * wave + int(random() % 24), 0.0, 255.0));
                p[1] = uint8_t(std::clamp(90 + 60 * std::sin(y * 0.004) + int(random() % 24), 0.0, 255.0));
                p[2] = uint8_t(std::clamp(140 - 70 * wave + int(random() % 24), 0.0, 255.0));
                p[3] = 255;
            }
        return *engine::EncodeJpeg(engine::Texture::FromRgba(w, h, std::move(rgba)), 90);
    }();
    return jpeg;
}

// Made on first use, removed at exit.
const fs::path& ScratchFolder() { return bench::ScratchFolder("velunor-newsbench"); }

// A picture is kept once, so each round writes a file of its own (replacing a file costs more
// on some file systems: ext4 flushes the new data before such a rename).
void BM_Picture1080p_DecodeAndStore(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        auto stored = net::DecodeAndStore(Picture1080p(), ScratchFolder() / ("1080p-" + std::to_string(n++) + ".jpg"));
        // Two failures are told apart: no result at all, and a result whose file could not be
        // written. Either ends the benchmark, as a round that left out part of the work would pass
        // for a fast one.
        if (!stored || !stored->writeError.empty()) return state.SkipWithError("the picture was not kept");
        benchmark::DoNotOptimize(stored);
    }
}

void BM_Picture1080p_TurboJpegDecodeEncode(benchmark::State& state) {
    tjhandle decoder = tjInitDecompress(), encoder = tjInitCompress();
    const auto* bytes = reinterpret_cast<const unsigned char*>(Picture1080p().data());
    // One buffer for all rounds, sized for the known 1920x1080 picture and not from the header, so
    // it must change together with Picture1080p. Allocating it is left out of the timing.
    std::vector<uint8_t> rgba(size_t(1920) * 1080 * 4);
    for (auto _ : state) {
        int w = 0, h = 0, sub = 0, space = 0;
        tjDecompressHeader3(decoder, bytes, Picture1080p().size(), &w, &h, &sub, &space);
        // A pitch of 0 means rows of w * 4 bytes packed together, the layout tjCompress2 is told
        // to read below.
        tjDecompress2(decoder, bytes, Picture1080p().size(), rgba.data(), w, 0, h, TJPF_RGBA, 0);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // With out null and size 0, TurboJPEG allocates the output itself, so each round owns a
        // new buffer and must release it with tjFree.
        tjCompress2(encoder, rgba.data(), w, 0, h, TJPF_RGBA, &out, &size, TJSAMP_420, 75, 0);
        benchmark::DoNotOptimize(out);
        tjFree(out);
    }
    tjDestroy(decoder);
    tjDestroy(encoder);
}

// ---- Opening the news panel -------------------------------------------------------------

// A copy of the demo content whose photo feed has 100 posts (JPEG pictures), spread over
// the same months as the blog's posts.
fs::path HundredPhotoDemo() {
    // The static makes the copy once, however often the folder is asked for. Generated files go
    // into the copy; DemoFolder is only read.
    static const fs::path folder = [] {
        const fs::path out = ScratchFolder() / "demo";
        fs::copy(DemoFolder(), out, fs::copy_options::recursive);
        json::value feed = json::parse(ReadFile(DemoFolder() / "photo-feed.json"));
        json::array& posts = feed.as_object()["posts"].as_array();
        // The usable posts are copied out first, because posts refers into feed and is replaced as
        // a whole below. A missing format counts as JPEG; others are left out, since the pictures
        // are copied by names ending in .jpg.
        std::vector<json::object> sources;
        for (const auto& p : posts)
            if (!p.as_object().contains("format") || p.at("format").as_string() == "jpg") sources.push_back(p.as_object());
        json::array hundred;
        // The oldest post ends up 99 * 150,000 = 14,850,000 seconds, about 172 days, before the
        // newest.
        const int64_t newest = 1797881400, step = 150000;  // about 1.7 days apart, from Dec 2026 back
        for (int i = 0; i < 100; ++i) {
            // The sources are used in turn: with 7 of them, post 7 starts again from the first. At
            // least one is needed, as a remainder by zero is undefined.
            json::object p = sources[size_t(i) % sources.size()];
            const std::string source = std::string(p.at("id").as_string());
            // The last three characters of the source's id give way to 100 to 199, which keeps the
            // length and makes the 100 ids distinct.
            const std::string id = source.substr(0, source.size() - 3) + std::to_string(100 + i);
            p["id"] = id;
            p["code"] = "Bench" + std::to_string(i);
            p["created_time"] = std::to_string(newest - i * step);
            // The three sizes are read from DemoFolder, not from the copy. A new id may equal one
            // the demo already has, whose files the folder copy brought along; overwriting
            // replaces them instead of failing, and no source is spoiled for later posts.
            for (const char* size : {"-150.jpg", "-320.jpg", "-640.jpg"})
                fs::copy_file(DemoFolder() / "photos" / (source + size), out / "photos" / (id + size),
                              fs::copy_options::overwrite_existing);
            hundred.push_back(std::move(p));
        }
        posts = std::move(hundred);
        // The unnamed stream is closed at the end of this statement, so the feed is fully written
        // before the folder is handed to Server.
        std::ofstream(out / "photo-feed.json") << json::serialize(feed);
        return out;
    }();
    return folder;
}

ContentServerProcess& Server() {
    // Started on first use. The folder argument is evaluated before the constructor runs, so the
    // demo copy is complete by then.
    static ContentServerProcess server({.extraArgs = {"--demo", HundredPhotoDemo().string()}});
    return server;
}

net::Config ServerConfig() { return bench::StandInConfig(Server()); }

// The app on a fresh data folder, its "Menu" scene loaded and started.
struct App {
    explicit App(int run) {
        net::Config::SetCurrent(ServerConfig());
        engine::RuntimeOptions options;
        options.dataFolder = ScratchFolder() / ("app-" + std::to_string(run));
        options.fixedStep = 1.0 / 60;
        runtime = std::make_unique<engine::Runtime>(options);
        LoadTripAssets(runtime->GetResources());
        runtime->GetScenes().AddToBuildList("Menu", BuildMenuScene);
        runtime->GetScenes().LoadNow(0);
        // Run before the constructor returns: callers start their clocks after building an App, so
        // this is not part of what they measure.
        runtime->RunFor(2.0);  // the start-up sequence
    }
    ~App() {
        runtime.reset();
        std::error_code ec;
        fs::remove_all(ScratchFolder() / ("app-" + std::to_string(run)), ec);
    }
    // Searches the scenes until a controller is found, then answers from the handle. Null until
    // then, which FirstPageShown takes as not shown yet.
    INewsController* List() {
        if (!list) {
            auto found = runtime->GetScenes().FindAll<INewsController>();
            if (!found.empty()) list = found.front();
        }
        return list.Get();
    }
    // The first page is listed and every picture it asked for has come.
    bool FirstPageShown() {
        INewsController* list = List();
        // The child count has to be checked before the loop, which takes children 0 to 9 without
        // looking.
        if (list == nullptr || list->refreshing || list->newsListContent->ChildCount() < 10) return false;
        for (size_t i = 0; i < 10; ++i) {
            auto* item = list->newsListContent->Child(i)->FindInChildren<INewsButton>();
            // The cast tells blog posts from other items: a post with featured_media 0 has no
            // picture to wait for, while an item that is not a PostData is waited on. One missing
            // texture among the ten keeps the page from counting as shown.
            auto* post = dynamic_cast<const net::PostData*>(item->newData.get());
            const bool wantsPicture = post == nullptr || post->featured_media != 0;
            if (wantsPicture && !item->rimg->texture) return false;
        }
        return true;
    }
    int run = 0;
    std::unique_ptr<engine::Runtime> runtime;
    engine::Handle<INewsController> list;
};

// Opens the panel on a new App each round and runs frames without pause until the page is shown.
// Building and closing the App fall outside the measured span.
void BM_OpenNewsPanel_App(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    int run = 0;
    for (auto _ : state) {
        App app(++run);
        const auto start = std::chrono::steady_clock::now();
        MenuManagment::instance->OpenNewsMenu();
        int frames = 0;
        while (!app.FirstPageShown()) {
            app.runtime->Frame();
            // A page that never fills would hang the run; this turns it into an error. The return
            // is needed, since SkipWithError alone does not leave the loop.
            if (++frames > 2'000'000) return state.SkipWithError("the first page never showed");
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Overwritten each round, so the report shows the last round's frames, not a sum or a
        // mean.
        state.counters["frames"] = frames;
    }
}

// The same data straight from libcurl, Boost.JSON and TurboJPEG: the blog's posts, then the
// photo feed, both parsed; the ten latest items; their pictures (a blog post's after its
// media record), fetched at once over up to 6 connections and decoded as they come.
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    int item = -1;
    // Set for a blog post's media record: its body is JSON that names the picture, so a second
    // transfer must follow. Clear for a picture itself.
    bool isRecord = false;
};

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// number of bytes given would make it abort the transfer.
size_t Sink(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// A blocking request on a handle of its own. After a failure the string holds whatever had come,
// and json::parse at the callers throws if that is not whole JSON.
std::string Fetch(const std::string& url) {
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Sink);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return body;
}

// Turns the blog's UTC time into Unix seconds, the unit of the photos' created_time, so both kinds
// sort together: 1970-01-02T00:00:00 gives 86400. timegm reads the fields as UTC, where mktime
// would shift them by the local zone.
int64_t PostSeconds(std::string_view gmt) {
    std::tm tm{};
    // strptime needs a terminated string, which a string_view does not promise, hence the copy.
    strptime(std::string(gmt).c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    return timegm(&tm);
}

void BM_OpenNewsPanel_Direct(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    const net::Config config = ServerConfig();
    const std::string blogUrl = config.contentOrigin + "/wp-json/wp/v2/posts";
    const std::string feedUrl = config.instagramApiOrigin + "/v1/users/self/media/recent?count=100&access_token=" +
                                config.instagramAccessToken;
    tjhandle decoder = tjInitDecompress();
    // Kept for all rounds along with its pool of connections, so later rounds can reuse those
    // still open. Transfers beyond the six connections wait inside this handle.
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const json::value blog = json::parse(Fetch(blogUrl));
        const json::value feed = json::parse(Fetch(feedUrl));
        // next is the URL to fetch first: the media record for a post, the picture itself for a
        // photo. Empty means there is nothing to fetch.
        struct Item { int64_t when; std::string next; bool isPost; };
        std::vector<Item> items;
        for (const auto& post : blog.as_array()) {
            const auto& links = post.at("_links").as_object();
            std::string media = links.contains("wp:featuredmedia") ? std::string(links.at("wp:featuredmedia").at(0).at("href").as_string()) : "";
            items.push_back({PostSeconds(post.at("date_gmt").as_string()), media, true});
        }
        for (const auto& photo : feed.at("data").as_array()) {
            const auto& time = photo.at("created_time");
            // The feed's time is taken either as a string of digits or as a number.
            const int64_t when = time.is_string() ? std::stoll(std::string(time.as_string())) : time.to_number<int64_t>();
            items.push_back({when, std::string(photo.at("images").at("standard_resolution").at("url").as_string()), false});
        }
        // Newest first; the stable sort leaves items of the same second in the order they were
        // added, posts before photos.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.when > b.when; });
        // Should there be fewer than ten, resize adds items with an empty next, which the loop
        // that starts the transfers passes over.
        items.resize(10);
        std::vector<std::unique_ptr<Transfer>> transfers;
        auto start_transfer = [&](const std::string& url, int item, bool isRecord) {
            // libcurl is given raw pointers to the Transfer and to its body. Holding it by
            // unique_ptr keeps both in place when the vector grows, which can happen in the middle
            // of the message loop, when a record leads to a picture.
            auto t = std::make_unique<Transfer>();
            t->easy = curl_easy_init();
            t->item = item, t->isRecord = isRecord;
            curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, Sink);
            curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, &t->body);
            curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
            curl_multi_add_handle(multi, t->easy);
            transfers.push_back(std::move(t));
        };
        int pending = 0;
        for (int i = 0; i < 10; ++i) {
            if (items[size_t(i)].next.empty()) continue;
            start_transfer(items[size_t(i)].next, i, items[size_t(i)].isPost);
            ++pending;
        }
        int decoded = 0;
        std::vector<uint8_t> rgba;
        // pending counts the transfers started and not yet finished, waiting ones included. A
        // finished record takes one off and its picture adds one, so the loop can't end between
        // the two.
        while (pending > 0) {
            int running = 0;
            curl_multi_perform(multi, &running);
            // After a transfer ends, perform again at once: it starts those waiting for a connection.
            bool ended = false;
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                ended = true;
                Transfer* t = nullptr;
                // Leads from the finished handle back to its Transfer, which the vector still
                // owns, so the body stays readable once the handle is gone.
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
                curl_multi_remove_handle(multi, m->easy_handle);
                curl_easy_cleanup(m->easy_handle);
                --pending;
                if (t->isRecord) {
                    const json::value media = json::parse(t->body);
                    start_transfer(std::string(media.at("source_url").as_string()), t->item, false);
                    ++pending;
                } else {
                    int w = 0, h = 0, sub = 0, space = 0;
                    const auto* bytes = reinterpret_cast<const unsigned char*>(t->body.data());
                    tjDecompressHeader3(decoder, bytes, t->body.size(), &w, &h, &sub, &space);
                    rgba.resize(size_t(w) * h * 4);
                    // Counted only when the decode succeeds, so the reported number falls short if
                    // a body was not a readable JPEG.
                    if (tjDecompress2(decoder, bytes, t->body.size(), rgba.data(), w, 0, h, TJPF_RGBA, 0) == 0) ++decoded;
                }
            }
            // Sleeps until a socket is ready, at most 100 ms, instead of spinning on perform.
            if (!ended) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["pictures"] = decoded;
    }
    curl_multi_cleanup(multi);
    tjDestroy(decoder);
}

void BM_OpenNewsPanel_LongestFrameAt60fps(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    // Starts above the numbers BM_OpenNewsPanel_App reaches in its 20 rounds, so the data folders
    // don't share names: app-1001 here, app-1 there.
    int run = 1000;
    double longest = 0;
    for (auto _ : state) {
        App app(++run);
        MenuManagment::instance->OpenNewsMenu();
        using clock = std::chrono::steady_clock;
        const auto frame = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60));
        auto next = clock::now();
        while (!app.FirstPageShown()) {
            const auto start = clock::now();
            app.runtime->Frame();
            // Only the Frame call is measured, neither the sleep nor OpenNewsMenu above. longest
            // lives outside the rounds, so it is the maximum over all of them.
            longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - start).count());
            // Deadlines keep to a fixed grid instead of following the end of the last frame. After
            // a first frame of 40 ms, the deadlines at 16.7 and 33.3 ms have passed, so the second
            // and third frames start without a pause; if they are short, the fourth waits for 50
            // ms.
            next += frame;
            std::this_thread::sleep_until(next);
        }
    }
    state.counters["longest_frame_ms"] = longest;
}

}  // namespace

BENCHMARK(BM_HtmlToText_ConvertToPlainText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlToText_GumboParseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture1080p_DecodeAndStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picture1080p_TurboJpegDecodeEncode)->Unit(benchmark::kMillisecond);
// With manual time the report uses what SetIterationTime was given, so setting up the App is not
// counted.
BENCHMARK(BM_OpenNewsPanel_App)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNewsPanel_Direct)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
// No manual time here: the time column also covers building the App and the sleeps, and the figure
// to read is longest_frame_ms.
BENCHMARK(BM_OpenNewsPanel_LongestFrameAt60fps)->Iterations(5)->Unit(benchmark::kMillisecond);
