/*
 * Checks how WebAPI brings the picture of a blog post or photo post into a RawImage. A test first
 * fetches a real record from the test server, then asks for its picture with an action that counts
 * its calls, and runs frames until the result arrives. Request counts and the files under images/
 * show whether a picture came from the network or from disk. The fixture splits setup so that a
 * test can restart the app and go on with the same folder. Server faults must be added before the
 * request they are meant to spoil.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ImageDecoder.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ui/RawImage.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/WebAPI.h"
#include "tests/net/NetTestSupport.h"

using namespace velunor_test;
using engine::Handle;
using engine::RawImage;
using net::WebAPI;
namespace fs = std::filesystem;

namespace {

// Tests recognise the placeholder by this size; the PNG photo is 640 by 800, so the two cannot be
// mistaken for each other.
constexpr int kPlaceholderWidth = 800, kPlaceholderHeight = 450;
// The demo's first post and its picture, and a photo post sent as PNG.
constexpr int kPostId = 2101, kMediaId = 2102;
// The id doubles as the file name: this photo is kept as images/<id>.jpg although its address ends
// in .png.
const std::string kPngPhoto = "3281947201938510083_4187302516";
const std::string kJpegPhoto = "3281947201938512340_4187302516";

// Holds the service and one view for each test. Both belong to a running app, so they go stale on
// Restart and Start must fetch them again.
class NewsPicturesTest : public NetTest {
protected:
    // The base setup comes first because Start already uses the runtime. A failed assertion in
    // Start is fatal, so the test body is then skipped.
    void SetUp() override {
        NetTest::SetUp();
        Start();
    }
    // The app starting (again, after Restart) with its service and one picture view.
    void Start() {
        // The service comes with the scene, so the scene has to be loaded before Instance is asked
        // for it.
        LoadScene("Main");
        api = WebAPI::Instance();
        ASSERT_NE(api, nullptr);
        view = MakeView();
    }
    // Each call makes a new root object, so a second view starts without the texture the first one
    // may already show.
    Handle<RawImage> MakeView() { return runtime->GetScenes().Active()->CreateRoot("Picture")->Add<RawImage>(); }

    // The blog's posts, fresh from the server (with their links), or from the stored copy.
    net::PostData FetchPost(int id) {
        // An empty optional means no successful answer yet, which differs from a blog without
        // posts. The data is copied out of the callback because only a pointer is handed in.
        std::optional<net::BlogData> blog;
        api->GetBlogPosts([&](bool ok, const net::BlogData* b) { if (ok) blog = *b; });
        EXPECT_TRUE(RunUntil([&] { return blog.has_value(); }));
        // The conditional yields a temporary vector that the loop keeps alive. Without an answer
        // it is empty, and control falls through to the failure below.
        for (const auto& post : blog ? blog->data : std::vector<net::PostData>{})
            if (post.id == id) return post;
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and an empty post goes back to the test.
        ADD_FAILURE() << "no post " << id;
        return {};
    }
    // Reads the feed through the plain JSON request and parses it here. The optional is filled
    // only after parsing succeeds, so a bad answer ends in a failed wait rather than a half-read
    // feed.
    net::InstagramPostData FetchPhoto(const std::string& id) {
        std::optional<net::InstagramData> feed;
        api->RequestJsonGET(api->instagramURL, {}, {}, [&](net::RequestResult r) {
            net::InstagramData read;
            if (r.success && net::FromJson(r.Text(), read)) feed = read;
        });
        EXPECT_TRUE(RunUntil([&] { return feed.has_value(); }));
        for (const auto& post : feed ? feed->data : std::vector<net::InstagramPostData>{})
            if (post.id == id) return post;
        ADD_FAILURE() << "no photo " << id;
        return {};
    }

    // Records each call of a picture's action.
    struct Shown {
        int calls = 0;
        int width = 0, height = 0;
    };
    // The action shares ownership of the counter, so a late call still has somewhere to write. It
    // ignores the view it is given, so a texture found on a view was put there by the service and
    // not by the test.
    WebAPI::ImageAction Record(std::shared_ptr<Shown> shown) {
        return [shown](RawImage&, const engine::Texture& t) { ++shown->calls, shown->width = t.width, shown->height = t.height; };
    }
    // Settles, and tells whether the action ran.
    bool Settle(const std::shared_ptr<Shown>& shown) {
        // Waiting for quiet, not just for the first call, matters because a picture is shown
        // before its file is written. Tests that expect a failure ignore the result.
        RunUntilQuiet();
        return shown->calls > 0;
    }
    fs::path Images() const { return folder->path() / "images"; }
    // The iterator throws when the folder is missing, so this may be called only once images/
    // exists.
    bool HasTemporaryFiles() const {
        for (const auto& entry : fs::directory_iterator(Images()))
            if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
        return false;
    }

    WebAPI* api = nullptr;
    Handle<RawImage> view;
};

}  // namespace

TEST_F(NewsPicturesTest, APostWithoutImageAsksForNothing) {
    // A real post with only the flag cleared, so the flag alone can be what stops the request.
    net::PostData post = FetchPost(kPostId);
    post.HaveImage = false;
    // Counting leaves a request of its own in the server's record, so a later count of all
    // requests is one higher even when the app asked for nothing.
    const int before = CountRequests("GET /");
    auto shown = std::make_shared<Shown>();
    api->GetPostImageWithPlaceholder(post, view, Record(shown));
    runtime->RunFrames(10);
    EXPECT_TRUE(log->Contains("False"));
    EXPECT_EQ(CountRequests("GET /"), before + 1) << "only the count's own mark";
    EXPECT_EQ(shown->calls, 0);
    EXPECT_EQ(view->texture, nullptr);
}

TEST_F(NewsPicturesTest, ABlogPictureIsFetchedOnceAndShownFromItsFileOffline) {
    const net::PostData post = FetchPost(kPostId);
    auto shown = std::make_shared<Shown>();
    api->GetINewsImageWithPlaceholder(post, view, Record(shown));
    EXPECT_EQ(shown->calls, 0) << "a fetched picture comes in a later frame";
    ASSERT_TRUE(Settle(shown));
    EXPECT_EQ(shown->calls, 1);
    ASSERT_NE(view->texture, nullptr);
    EXPECT_EQ(view->texture->width, 640);
    // The media record is kept in the settings under the media id, here media_feature_2102, and
    // not under the post id 2101.
    const std::string record = engine::Settings::Current().ReadText("media_feature_" + std::to_string(kMediaId));
    net::MediaFeature media;
    ASSERT_TRUE(net::FromJson(record, media)) << record;
    EXPECT_EQ(media.id, kMediaId);
    const std::string file = ReadFile(Images() / "2102.jpg");
    // A JPEG begins with the bytes FF D8 FF. They vouch only for the start, so the next check
    // decodes the whole file.
    EXPECT_EQ(file.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_TRUE(engine::DecodeImage(file));
    EXPECT_FALSE(HasTemporaryFiles());
    EXPECT_EQ(CountRequests("GET /wp-json/wp/v2/media/2102"), 1);

    // The next run, with no network at all, and the post as the stored copy keeps it: no links.
    AddFault(R"({"route":"/","status":503})");
    // The fault is in place before the restart, so requests made while starting fail too.
    Restart();
    Start();
    // Without the links, the picture has to be found from what the first run stored.
    net::PostData stored = post;
    stored._links = {};
    // Taken after Start, so requests made by the starting app are not blamed on the picture.
    const int before = CountRequests("GET /");
    auto again = std::make_shared<Shown>();
    api->GetINewsImageWithPlaceholder(stored, view, Record(again));
    EXPECT_EQ(again->calls, 1) << "shown from the file during the call";
    ASSERT_NE(view->texture, nullptr);
    EXPECT_EQ(view->texture->width, 640);
    // Extra frames give an unwanted second call or a background request time to show up.
    runtime->RunFrames(10);
    EXPECT_EQ(again->calls, 1);
    EXPECT_EQ(CountRequests("GET /"), before + 1) << "no request but the count's own mark";
}

TEST_F(NewsPicturesTest, AStoredRecordWithoutItsFileFetchesOnlyThePicture) {
    const net::PostData post = FetchPost(kPostId);
    auto first = std::make_shared<Shown>();
    api->GetPostImageWithPlaceholder(post, view, Record(first));
    ASSERT_TRUE(Settle(first));
    fs::remove(Images() / "2102.jpg");
    // These prefixes are narrower than GET / and do not match the count's own mark, so the later
    // comparisons need no extra one for it.
    const int records = CountRequests("GET /wp-json/wp/v2/media/"), pictures = CountRequests("GET /wp-content/uploads/");

    auto second = std::make_shared<Shown>();
    api->GetPostImageWithPlaceholder(post, MakeView(), Record(second));
    ASSERT_TRUE(Settle(second));
    EXPECT_EQ(second->calls, 1);
    EXPECT_TRUE(fs::exists(Images() / "2102.jpg"));
    EXPECT_EQ(CountRequests("GET /wp-json/wp/v2/media/"), records);
    EXPECT_EQ(CountRequests("GET /wp-content/uploads/"), pictures + 1);
}

TEST_F(NewsPicturesTest, ABlogPictureThatCannotBeHadLeavesTheViewAlone) {
    const net::PostData post = FetchPost(kPostId);
    // The test compares the pointer, so even an identical picture put in its place would be
    // noticed.
    const auto before = std::make_shared<engine::Texture>(engine::Texture::Solid(3, 3, 0x102030FF));
    view->texture = before;

    AddFault(R"({"route":"/wp-json/wp/v2/media/","status":500})");
    auto shown = std::make_shared<Shown>();
    api->GetPostImageWithPlaceholder(post, view, Record(shown));
    Settle(shown);
    EXPECT_FALSE(engine::Settings::Current().Contains("media_feature_2102"));

    // The record comes, its picture does not: the record stays, no file is written.
    httplib::Client(server->BaseUrl()).Delete("/__faults");
    // The first fault had to be deleted before this one, or the record would fail again and the
    // picture would not be asked for.
    AddFault(R"({"route":"/wp-content/uploads/","status":404})");
    api->GetPostImageWithPlaceholder(post, view, Record(shown));
    Settle(shown);
    EXPECT_TRUE(engine::Settings::Current().Contains("media_feature_2102"));
    EXPECT_FALSE(fs::exists(Images() / "2102.jpg"));
    // Both attempts share one counter, so this zero covers the failed record and the failed
    // picture.
    EXPECT_EQ(shown->calls, 0);
    EXPECT_EQ(view->texture, before);
}

TEST_F(NewsPicturesTest, APhotoPictureIsKeptAsJpegWhateverTheServerSent) {
    const net::InstagramPostData photo = FetchPhoto(kPngPhoto);
    // Makes sure the source really is a PNG; otherwise the JPEG bytes checked below would prove no
    // conversion.
    ASSERT_NE(photo.images.standard_resolution.url.find(".png"), std::string::npos);
    auto shown = std::make_shared<Shown>();
    api->GetINewsImageWithPlaceholder(photo, view, Record(shown));
    EXPECT_EQ(shown->calls, 0);
    ASSERT_TRUE(Settle(shown));
    EXPECT_EQ(shown->calls, 1);
    EXPECT_EQ(shown->width, 640);
    EXPECT_EQ(shown->height, 800);
    const std::string file = ReadFile(Images() / (kPngPhoto + ".jpg"));
    EXPECT_EQ(file.substr(0, 3), "\xFF\xD8\xFF") << "re-encoded as JPEG";

    // Found on disk: shown during the call, before it returns, and not fetched again.
    const int fetched = CountRequests("GET /media/photos/");
    auto again = std::make_shared<Shown>();
    const Handle<RawImage> other = MakeView();
    // The picture was stored through GetINewsImageWithPlaceholder and is now found through this
    // method, so both share one file for each photo id.
    api->GetInstagramMediaWithPlaceholder(photo, other, Record(again));
    EXPECT_EQ(again->calls, 1);
    ASSERT_NE(other->texture, nullptr);
    EXPECT_EQ(other->texture->height, 800);
    runtime->RunFrames(5);
    EXPECT_EQ(CountRequests("GET /media/photos/"), fetched);
}

TEST_F(NewsPicturesTest, AFailedPhotoPictureShowsThePlaceholderAndWritesNothing) {
    const net::InstagramPostData photo = FetchPhoto(kPngPhoto);
    AddFault(R"({"route":"/media/photos/","status":404})");
    auto shown = std::make_shared<Shown>();
    api->GetInstagramMediaWithPlaceholder(photo, view, Record(shown));
    // The action does not run on failure, so the wait watches the view. A photo failure puts up
    // the placeholder, whereas a blog picture's failure leaves the view as it was.
    ASSERT_TRUE(RunUntil([&] { return view->texture != nullptr; }));
    EXPECT_EQ(view->texture->width, kPlaceholderWidth);
    EXPECT_EQ(view->texture->height, kPlaceholderHeight);
    runtime->RunFrames(5);
    EXPECT_EQ(shown->calls, 0);
    EXPECT_TRUE(fs::is_empty(Images()));
}

// An answer without a length that the connection cuts looks whole to the transfer; the JPEG
// itself tells it was cut, and half a picture is neither shown nor kept to be shown again.
TEST_F(NewsPicturesTest, AJpegCutShortWithoutALengthShowsThePlaceholderAndWritesNothing) {
    const net::InstagramPostData photo = FetchPhoto(kJpegPhoto);
    // With close framing the end of the connection is the end of the body, so these 6000 bytes
    // arrive as an apparently complete answer.
    AddFault(R"({"route":"/media/photos/","cut_after":6000,"framing":"close"})");
    auto shown = std::make_shared<Shown>();
    api->GetInstagramMediaWithPlaceholder(photo, view, Record(shown));
    ASSERT_TRUE(RunUntil([&] { return view->texture != nullptr; }));
    EXPECT_EQ(view->texture->width, kPlaceholderWidth);
    EXPECT_EQ(view->texture->height, kPlaceholderHeight);
    RunUntilQuiet();
    EXPECT_EQ(shown->calls, 0);
    EXPECT_TRUE(fs::is_empty(Images()));
}

TEST_F(NewsPicturesTest, APhotoIdThatIsNoPlainFileNameShowsThePlaceholderAndAsksForNothing) {
    net::InstagramPostData photo = FetchPhoto(kPngPhoto);
    const int before = CountRequests("GET /media/photos/");
    // The explicit length 3 keeps the zero byte inside the last id; without it the string would
    // end after the a and be a plain name.
    for (const std::string& id : {std::string(), std::string(".."), std::string("../settings"), std::string("a/b"),
                                  std::string("a\\b"), std::string("a\0b", 3)}) {
        // Only the id changes. The picture's address stays good, so an unwanted request would
        // reach the server and be counted.
        photo.id = id;
        // A view reused from the previous id would already hold the placeholder and end the wait
        // at once.
        const Handle<RawImage> shownIn = MakeView();
        auto shown = std::make_shared<Shown>();
        api->GetInstagramMediaWithPlaceholder(photo, shownIn, Record(shown));
        ASSERT_TRUE(RunUntil([&] { return shownIn->texture != nullptr; })) << id;
        EXPECT_EQ(shownIn->texture->width, kPlaceholderWidth) << id;
        EXPECT_EQ(shown->calls, 0);
    }
    EXPECT_EQ(CountRequests("GET /media/photos/"), before);
    EXPECT_TRUE(fs::is_empty(Images()));
    // Joined to images/, the id ../settings would become settings.jpg one folder up, which is the
    // path tested here.
    EXPECT_FALSE(fs::exists(folder->path() / "settings.jpg"));
}

TEST_F(NewsPicturesTest, ACachedFileThatDoesNotDecodeIsFetchedAgainAndReplaced) {
    const net::InstagramPostData photo = FetchPhoto(kPngPhoto);
    const fs::path file = Images() / (kPngPhoto + ".jpg");
    // One file lacks the JPEG start and the other has only that. The space after E0 ends the hex
    // escape, which would otherwise take in the c as a further digit.
    const std::string damaged[] = {"not a picture", "\xFF\xD8\xFF\xE0 cut short"};
    for (const std::string& bytes : damaged) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the request. In the second round it overwrites the good file left by the first.
        std::ofstream(file, std::ios::binary) << bytes;
        auto shown = std::make_shared<Shown>();
        api->GetInstagramMediaWithPlaceholder(photo, view, Record(shown));
        EXPECT_EQ(shown->calls, 0) << "a damaged file is no picture";
        ASSERT_TRUE(Settle(shown));
        EXPECT_EQ(shown->width, 640);
        EXPECT_TRUE(engine::DecodeImage(ReadFile(file))) << "replaced by a whole picture";
    }
    // A file that decodes is never refreshed.
    const int fetched = CountRequests("GET /media/photos/");
    auto shown = std::make_shared<Shown>();
    api->GetInstagramMediaWithPlaceholder(photo, view, Record(shown));
    EXPECT_EQ(shown->calls, 1);
    runtime->RunFrames(5);
    EXPECT_EQ(CountRequests("GET /media/photos/"), fetched);
}

TEST_F(NewsPicturesTest, TwoViewsOfOnePictureBothFetchAndLeaveOneWholeFile) {
    const net::InstagramPostData photo = FetchPhoto(kPngPhoto);
    auto first = std::make_shared<Shown>(), second = std::make_shared<Shown>();
    // Both calls are made before a frame runs, so neither finds a file and each fetches for
    // itself.
    api->GetInstagramMediaWithPlaceholder(photo, view, Record(first));
    api->GetInstagramMediaWithPlaceholder(photo, MakeView(), Record(second));
    ASSERT_TRUE(RunUntil([&] { return first->calls > 0 && second->calls > 0; }));
    RunUntilQuiet();  // a picture is shown before its JPEG is written
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_TRUE(engine::DecodeImage(ReadFile(Images() / (kPngPhoto + ".jpg"))));
    EXPECT_FALSE(HasTemporaryFiles());
}

TEST_F(NewsPicturesTest, AViewClosedBeforeItsPictureCameStillGetsTheFileKept) {
    const net::InstagramPostData photo = FetchPhoto(kPngPhoto);
    auto shown = std::make_shared<Shown>();
    api->GetInstagramMediaWithPlaceholder(photo, view, Record(shown));
    // Destroyed before a frame has run, so the answer finds no view. The action is then skipped,
    // but the download still ends in a stored file.
    runtime->Destroy(&view->GetObject());
    RunUntil([&] { return fs::exists(Images() / (kPngPhoto + ".jpg")); });
    runtime->RunFrames(5);
    EXPECT_EQ(shown->calls, 0);
    EXPECT_TRUE(fs::exists(Images() / (kPngPhoto + ".jpg")));
}
