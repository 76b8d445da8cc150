// Content server client: a 256 MiB download through WebAPI against `curl -o` (speed and
// peak memory, each measured in a child process with wait4's rusage), 1,000 small JSON GETs
// through WebAPI with the frame loop running against a bare libcurl multi loop, reading
// a 100-post photo feed and a 10-post blog list into records against Boost.JSON's parse,
// and the longest frame while ten 1600x900 PNG pictures arrive, decoded on the main thread
// (workers: 0, as before the hand-over) or on worker threads.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include <png.h>

#include "bench/BenchSupport.h"
#include "bench/StandIn.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"
#include "net/BlogRecords.h"
#include "net/Config.h"
#include "net/InstagramRecords.h"
#include "net/WebAPI.h"
#include "tests/support/ContentServerProcess.h"

namespace fs = std::filesystem;
using velunor_test::ContentServerProcess;

namespace {

constexpr size_t kVideoBytes = size_t(256) << 20;

ContentServerProcess& Server() {
    // One server for all the benchmarks here, started by the first call; its data folder also
    // receives the large video and the pictures.
    static ContentServerProcess server;
    return server;
}

// Made before any child is forked, removed at exit (it holds 256 MiB copies).
const fs::path& ScratchFolder() { return bench::ScratchFolder("velunor-netbench"); }

// A file of exactly the right size is taken as complete and kept; one that was cut short has
// another size and is written again.
void EnsureVideo() {
    const fs::path video = Server().DataDir() / "videos" / "big.mp4";
    if (fs::exists(video) && fs::file_size(video) == kVideoBytes) return;
    fs::create_directories(video.parent_path());
    std::ofstream out(video, std::ios::binary);
    std::mt19937_64 random(1);
    // 131,072 words of 8 bytes make a block of 1 MiB, so the loop writes 256 blocks and never
    // holds the whole file in memory.
    std::vector<uint64_t> block(1 << 17);
    for (size_t written = 0; written < kVideoBytes; written += block.size() * 8) {
        for (auto& v : block) v = random();
        // The literal is split in two because the f of ftyp is a hex digit and would otherwise be
        // read as part of the \x18 escape.
        if (written == 0) std::memcpy(block.data(), "\0\0\0\x18" "ftypisom", 12);  // read as a video, not a page
        out.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
    }
}

net::Config ServerConfig() { return bench::StandInConfig(Server()); }

// Runs inside a child process, so the time and peak memory measured there cover a whole runtime
// with one download and nothing left over from other benchmarks.
bool DownloadThroughWebAPI() {
    net::Config::SetCurrent(ServerConfig());
    engine::RuntimeOptions options;
    options.dataFolder = ScratchFolder() / "app";
    engine::Runtime runtime(options);
    // An empty scene is enough: the runtime only has to run frames, and the download finishes
    // through them.
    runtime.GetScenes().AddToBuildList("Main", [](engine::Scene&) {});
    runtime.GetScenes().LoadNow(0);
    runtime.Frame();
    bool done = false, ok = false;
    // The result's text is the path of the saved file, and the file's size is compared with the
    // expected one, so a truncated download fails. The callback writes to locals by reference,
    // which the loop below keeps alive until it has run.
    net::WebAPI::Instance()->RequestDownloadVideo("big.mp4", {}, [](float) {}, [&](net::RequestResult r) {
        done = true;
        ok = r.success && fs::file_size(r.Text()) == kVideoBytes;
    });
    while (!done) runtime.Frame();
    return ok;
}

void BM_Download_WebAPI(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    // The video is made in the parent before the timing, so that no child pays for writing it.
    EnsureVideo();
    ScratchFolder();
    double peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!bench::InChild(DownloadThroughWebAPI, seconds, peak)) return state.SkipWithError("download failed");
        // The time comes from the child's own measurement, so this benchmark has to be registered
        // with UseManualTime.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVideoBytes));
    state.counters["peak_MiB"] = peak;
}

void BM_Download_CurlCommand(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    EnsureVideo();
    const std::string url = Server().BaseUrl() + "/videos/2019/big.mp4";
    const std::string target = (ScratchFolder() / "curl-big.mp4").string();
    fs::create_directories(ScratchFolder() / "app");
    double peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        auto run = [&] {
            // On success execlp does not return, and curl's exit status becomes the child's. The
            // return of false is reached only when curl could not be started. The -f option makes
            // an HTTP error a failure instead of a saved error page.
            execlp("curl", "curl", "-s", "-f", "-o", target.c_str(), url.c_str(), static_cast<char*>(nullptr));
            return false;
        };
        if (!bench::InChild(run, seconds, peak)) return state.SkipWithError("curl failed");
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVideoBytes));
    state.counters["peak_MiB"] = peak;
}

constexpr int kSmallGets = 1000;
std::string SmallUrl() { return Server().BaseUrl() + "/wp-json/wp/v2/media/2102"; }

void BM_SmallGets_WebAPI(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    net::Config::SetCurrent(ServerConfig());
    engine::RuntimeOptions options;
    options.dataFolder = ScratchFolder() / "gets";
    engine::Runtime runtime(options);
    runtime.GetScenes().AddToBuildList("Main", [](engine::Scene&) {});
    runtime.GetScenes().LoadNow(0);
    runtime.Frame();
    const std::string url = SmallUrl();
    for (auto _ : state) {
        int done = 0, failed = 0;
        // All the requests are handed over at once, and then frames run until every callback has
        // come. A failed request also counts as done, so the loop ends and the failure is reported
        // after it.
        for (int i = 0; i < kSmallGets; ++i)
            net::WebAPI::Instance()->RequestJsonGET(url, {}, {}, [&](net::RequestResult r) { ++done, failed += !r.success; });
        while (done < kSmallGets) runtime.Frame();
        if (failed) return state.SkipWithError("a GET failed");
    }
    state.SetItemsProcessed(state.iterations() * kSmallGets);
}

void BM_SmallGets_BareMulti(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    const std::string url = SmallUrl();
    CURLM* multi = curl_multi_init();
    // At most six connections to the server are open at a time; the other transfers wait inside
    // the multi handle until one is free.
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    auto sink = +[](char*, size_t size, size_t count, void* body) {
        static_cast<std::string*>(body)->reserve(size * count);
        return size * count;
    };
    for (auto _ : state) {
        // The vector has its full size before any address of an element is given to libcurl, so
        // those pointers stay valid throughout the round.
        std::vector<std::string> bodies(kSmallGets);
        for (int i = 0; i < kSmallGets; ++i) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, sink);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[i]);
            curl_multi_add_handle(multi, easy);
        }
        int running = 1, finished = 0;
        while (finished < kSmallGets) {
            curl_multi_perform(multi, &running);
            // Sleeps until a socket is ready, at most 100 ms, instead of spinning on perform.
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                curl_multi_remove_handle(multi, m->easy_handle);
                curl_easy_cleanup(m->easy_handle);
                ++finished;
            }
        }
    }
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kSmallGets);
}

// A 100-post feed made from the stand-in's posts, and its 10-post blog list.
const std::string& FeedText() {
    // Fetched and built once, outside the timed loops. A failed fetch leaves an empty text, which
    // the record benchmarks check before they start.
    static std::string text = [] {
        httplib::Client client(Server().BaseUrl());
        auto reply = client.Get("/v1/users/self/media/recent?count=100&access_token=" + Server().InstagramToken());
        if (!reply || reply->status != 200) return std::string();
        auto root = boost::json::parse(reply->body);
        auto& data = root.as_object()["data"].as_array();
        // A copy of the posts as they came, because the loop appends to the array it would
        // otherwise read from. With 30 posts it adds 70 more: number 0 first, and number 9 last,
        // as 69 % 30 is 9.
        const boost::json::array original = data;
        for (size_t i = 0; data.size() < 100; ++i) data.push_back(original[i % original.size()]);
        return boost::json::serialize(root);
    }();
    return text;
}
const std::string& BlogText() {
    static std::string text = [] {
        auto reply = httplib::Client(Server().BaseUrl()).Get("/wp-json/wp/v2/posts?per_page=10");
        return reply && reply->status == 200 ? reply->body : std::string();
    }();
    return text;
}

void BM_Records_Read(benchmark::State& state) {
    if (FeedText().empty() || BlogText().empty()) return state.SkipWithError("no feed from the stand-in");
    for (auto _ : state) {
        net::InstagramData feed;
        net::BlogData blog;
        // The number of posts is checked too, so a reader that quietly dropped some could not pass
        // as a fast one.
        if (!net::FromJson(FeedText(), feed) || !net::BlogData::FromPostList(BlogText(), blog) || feed.data.size() != 100)
            return state.SkipWithError("the feed did not read");
        benchmark::DoNotOptimize(feed);
        benchmark::DoNotOptimize(blog);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * (FeedText().size() + BlogText().size())));
}

// The lower bound for BM_Records_Read: the same two texts parsed to generic JSON values, without
// filling any records. Both report bytes of the same total, so their speeds compare directly.
void BM_Records_BoostParseOnly(benchmark::State& state) {
    if (FeedText().empty() || BlogText().empty()) return state.SkipWithError("no feed from the stand-in");
    for (auto _ : state) {
        auto feed = boost::json::parse(FeedText());
        auto blog = boost::json::parse(BlogText());
        benchmark::DoNotOptimize(feed);
        benchmark::DoNotOptimize(blog);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * (FeedText().size() + BlogText().size())));
}

// A 1600x900 picture with enough detail that it compresses like a photo, not like a flat fill.
void EnsurePictures() {
    const fs::path folder = Server().DataDir() / "videos";
    // Picture 9 is written last, so when it exists the other nine were written before it.
    if (fs::exists(folder / "picture-9.png")) return;
    fs::create_directories(folder);
    constexpr int w = 1600, h = 900;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    std::mt19937 random(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            // Red rises from left to right and green from top to bottom, so x 800 of 1600 gives
            // 127. Blue is noise from 0 to 63, which keeps the PNG from shrinking to almost
            // nothing.
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t(random() & 0x3F);
        }
    for (int i = 0; i < 10; ++i) {
        // libpng's simplified interface wants the structure zeroed and its version set before use.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = w, image.height = h, image.format = PNG_FORMAT_RGB;
        const auto file = folder / ("picture-" + std::to_string(i) + ".png");
        // A row stride of 0 lets libpng work it out from the width and format. The ten files have
        // the same pixels, but each has its own name and so its own URL.
        png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr);
    }
}

void BM_TenPictures_LongestFrame(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    EnsurePictures();
    net::Config::SetCurrent(ServerConfig());
    // Set before the runtime is made, so that all the pictures of this run are decoded with the
    // chosen number of threads.
    engine::Workers::Get().SetThreadCount(int(state.range(0)));
    engine::RuntimeOptions options;
    options.dataFolder = ScratchFolder() / "pictures";
    engine::Runtime runtime(options);
    runtime.GetScenes().AddToBuildList("Main", [](engine::Scene&) {});
    runtime.GetScenes().LoadNow(0);
    runtime.Frame();
    double longest = 0;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < 10; ++i)
            net::WebAPI::Instance()->RequestTexture(
                Server().BaseUrl() + "/videos/2019/picture-" + std::to_string(i) + ".png",
                [&](net::RequestResult r) { done += r.success ? 1 : 100; });
        // A success adds 1 and a failure 100, so one counter both ends the loop and tells the
        // outcome: it is exactly 10 only when every picture arrived, while three successes and a
        // failure make 103.
        while (done < 10) {
            const auto start = std::chrono::steady_clock::now();
            runtime.Frame();
            // Only the frame itself is timed; the sleep after it gives the network and the workers
            // time and stays out of the figure. The maximum is kept over all iterations.
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (done != 10) return state.SkipWithError("a picture failed");
    }
    state.counters["longest_frame_ms"] = longest;
    // The worker count is shared by the whole process, so it is set to 2 again for the benchmarks
    // that run after this one.
    engine::Workers::Get().SetThreadCount(2);
}

}  // namespace

BENCHMARK(BM_TenPictures_LongestFrame)->ArgName("workers")->Arg(0)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);
// Three fixed iterations, since each of them moves 256 MiB.
BENCHMARK(BM_Download_WebAPI)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_CurlCommand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallGets_WebAPI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallGets_BareMulti)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Records_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Records_BoostParseOnly)->Unit(benchmark::kMicrosecond);
