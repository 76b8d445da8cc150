/*
 * Turns the JSON files of the demo folder into one checked DemoContent, or into a null pointer and
 * an error text that names the file and usually the entry. Load goes through the files in a fixed
 * order and wraps each entry in a Reader, which pulls typed fields out of it and records the first
 * problem. The caller's error string is shared by those Readers and doubles as their failure flag,
 * so it must be empty when Load is called. Media come before posts because posts are checked
 * against them, and sorting waits until the entries are read.
 */
#include "DemoContent.h"

#include "RequestParams.h"
#include "WallClock.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

// Reading stops at the first problem; `where` names the file and entry in the error.
class Reader {
public:
    // Keeps references to the value and the error string, so both must outlive the Reader; only
    // `where` is held as its own string.
    Reader(const json::value& value, std::string where, std::string& error)
        : value_(value), where_(std::move(where)), error_(error) {}

    // The shared error string is the whole state: text left by an earlier Reader makes this one
    // fail too.
    bool Ok() const { return error_.empty(); }

    const json::object* Object() {
        if (!value_.is_object()) Fail("is not an object");
        return value_.is_object() ? &value_.as_object() : nullptr;
    }

    // An optional key that is absent gives empty text without an error, while a present value of
    // another type, null included, is an error even when the key is optional.
    std::string Text(const char* key, bool required = true) {
        const json::value* v = Field(key, required);
        if (v == nullptr) return {};
        // The comma expression records the error first and then yields the empty result, which the
        // caller drops once it checks Ok.
        if (!v->is_string()) return Fail(std::string(key) + " is not text"), std::string();
        return std::string(v->as_string());
    }

    std::int64_t Int(const char* key, bool required = true) {
        const json::value* v = Field(key, required);
        if (v == nullptr) return 0;
        // The parser stores 640 as an int64 but 640.0 as a double, so the second is refused, as is
        // a whole number too large for int64.
        if (!v->is_int64()) return Fail(std::string(key) + " is not an integer"), 0;
        return v->as_int64();
    }

    bool Bool(const char* key) {
        const json::value* v = Field(key, false);
        if (v == nullptr) return false;
        if (!v->is_bool()) return Fail(std::string(key) + " is not true or false"), false;
        return v->as_bool();
    }

    std::int64_t Time(const char* key) {
        const std::string text = Text(key);
        // Leaves before parsing if the text was missing, of the wrong type, or an earlier field
        // had failed.
        if (!Ok()) return 0;
        const auto t = WallClock::ParseGmt(text);
        if (!t) Fail(std::string(key) + " is not YYYY-MM-DDTHH:MM:SS");
        return t.value_or(0);
    }

    // An absent list counts as empty. On a bad item the numbers gathered so far are returned, so
    // the result means something only while Ok holds.
    std::vector<std::int64_t> Ints(const char* key) {
        std::vector<std::int64_t> out;
        const json::value* v = Field(key, false);
        if (v == nullptr) return out;
        if (!v->is_array()) return Fail(std::string(key) + " is not a list"), out;
        for (const auto& item : v->as_array()) {
            if (!item.is_int64()) return Fail(std::string(key) + " holds a non-integer"), out;
            out.push_back(item.as_int64());
        }
        return out;
    }

    std::vector<std::string> Texts(const char* key) {
        std::vector<std::string> out;
        const json::value* v = Field(key, false);
        if (v == nullptr) return out;
        if (!v->is_array()) return Fail(std::string(key) + " is not a list"), out;
        for (const auto& item : v->as_array()) {
            if (!item.is_string()) return Fail(std::string(key) + " holds a non-text"), out;
            out.emplace_back(item.as_string());
        }
        return out;
    }

    // Keeps the first message. Later calls on the same entry may fail as a consequence, and must
    // not hide the cause.
    void Fail(const std::string& what) {
        if (error_.empty()) error_ = where_ + ": " + what;
    }

private:
    // Once an error is set this returns null for each further key, so a run of reads needs a
    // single Ok check at its end. Keys that no read asks for, such as a picture's "theme", pass
    // unnoticed.
    const json::value* Field(const char* key, bool required) {
        if (!Ok() || !value_.is_object()) return nullptr;
        const json::value* v = value_.as_object().if_contains(key);
        if (v == nullptr && required) Fail(std::string("missing ") + key);
        return v;
    }

    const json::value& value_;
    std::string where_;
    std::string& error_;
};

// Syntax errors come back through the error code instead of an exception. An empty file is not
// valid JSON either and ends in the same message.
bool ReadJsonFile(const std::filesystem::path& file, json::value& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::error_code ec;
    out = json::parse(text.str(), ec);
    if (ec) {
        error = file.string() + ": not valid JSON (" + ec.message() + ")";
        return false;
    }
    return true;
}

bool ReadArray(const std::filesystem::path& file, json::value& out, std::string& error) {
    if (!ReadJsonFile(file, out, error)) return false;
    if (!out.is_array()) {
        error = file.string() + ": the top level must be a list";
        return false;
    }
    return true;
}

// Each part of an uploads path is checked like any file name from outside.
bool IsSafeRelativePath(const std::string& path) {
    // Cuts the path at each slash: "2024/05/beach.jpg" is checked as "2024", "05" and "beach.jpg".
    // A leading, doubled or trailing slash produces an empty part, which goes through the same
    // check.
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!RequestParams::IsSafeFileName(part)) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

// The caller owns the result. An early return destroys the half-filled object, so no partial
// content gets out.
std::unique_ptr<DemoContent> DemoContent::Load(const std::filesystem::path& folder, std::string& error) {
    auto demo = std::make_unique<DemoContent>();
    demo->folder = folder;
    // Shared by media and posts, so a post may not reuse the id of a picture. Photos and terms
    // have sets of their own.
    std::set<std::int64_t> ids;

    json::value media;
    if (!ReadArray(folder / "media.json", media, error)) return nullptr;
    for (const auto& item : media.as_array()) {
        // The size before the push is the entry's index counted from zero, so the third entry is
        // reported as "entry 2".
        Reader r(item, "media.json entry " + std::to_string(demo->media.size()), error);
        DemoMedia m;
        m.id = r.Int("id");
        m.file = r.Text("file");
        m.width = static_cast<int>(r.Int("width"));
        m.height = static_cast<int>(r.Int("height"));
        m.title = r.Text("title");
        m.altText = r.Text("alt_text", false);
        m.post = r.Int("post", false);
        m.dateGmt = r.Time("date_gmt");
        if (r.Ok() && !IsSafeRelativePath(m.file)) r.Fail("file must be a plain relative path");
        // insert reports false in `second` when the id is already there. The Ok test in front
        // keeps the zero of a failed read out of the set.
        if (r.Ok() && !ids.insert(m.id).second) r.Fail("id " + std::to_string(m.id) + " is used twice");
        if (!r.Ok()) return nullptr;
        demo->media.push_back(std::move(m));
    }

    json::value posts;
    if (!ReadArray(folder / "posts.json", posts, error)) return nullptr;
    for (const auto& item : posts.as_array()) {
        Reader r(item, "posts.json entry " + std::to_string(demo->posts.size()), error);
        DemoPost p;
        p.id = r.Int("id");
        p.dateGmt = r.Time("date_gmt");
        p.modifiedGmt = r.Time("modified_gmt");
        p.slug = r.Text("slug");
        p.title = r.Text("title");
        p.content = r.Text("content");
        p.excerpt = r.Text("excerpt");
        p.author = r.Int("author");
        p.featuredMedia = r.Int("featured_media", false);
        p.sticky = r.Bool("sticky");
        p.format = r.Text("format");
        p.commentStatus = r.Text("comment_status");
        p.pingStatus = r.Text("ping_status");
        p.categories = r.Ints("categories");
        p.tags = r.Ints("tags");
        if (r.Ok() && !ids.insert(p.id).second) r.Fail("id " + std::to_string(p.id) + " is used twice");
        if (!r.Ok()) return nullptr;
        demo->posts.push_back(std::move(p));
    }
    // Needs the media list complete, which is why media.json is read first. Zero means the post
    // has no picture and is skipped.
    for (const DemoPost& p : demo->posts) {
        if (p.featuredMedia != 0 && demo->FindMedia(p.featuredMedia) == nullptr) {
            error = "posts.json: post " + std::to_string(p.id) + " names unknown media " + std::to_string(p.featuredMedia);
            return nullptr;
        }
    }
    // Newest first; posts with the same time keep their order from the file. Sorting after the
    // loop keeps the entry numbers in errors equal to the positions in the file.
    std::stable_sort(demo->posts.begin(), demo->posts.end(),
                     [](const DemoPost& a, const DemoPost& b) { return a.dateGmt > b.dateGmt; });

    json::value feed;
    if (!ReadJsonFile(folder / "photo-feed.json", feed, error)) return nullptr;
    {
        Reader top(feed, "photo-feed.json", error);
        // as_object below requires an object, so any other top level has to leave here.
        if (top.Object() == nullptr) return nullptr;
        const json::value* user = feed.as_object().if_contains("user");
        const json::value* photos = feed.as_object().if_contains("posts");
        if (user == nullptr || photos == nullptr || !photos->is_array()) {
            error = "photo-feed.json: needs \"user\" and a list \"posts\"";
            return nullptr;
        }
        Reader u(*user, "photo-feed.json user", error);
        demo->photoUser.id = u.Text("id");
        demo->photoUser.username = u.Text("username");
        demo->photoUser.fullName = u.Text("full_name");
        demo->photoUser.profilePicture = u.Text("profile_picture");
        if (u.Ok() && !RequestParams::IsSafeFileName(demo->photoUser.profilePicture)) u.Fail("bad profile_picture");
        if (!u.Ok()) return nullptr;
        std::set<std::string> photoIds;
        for (const auto& item : photos->as_array()) {
            Reader r(item, "photo-feed.json post " + std::to_string(demo->photos.size()), error);
            DemoPhoto p;
            p.id = r.Text("id");
            // The conditional produces a temporary, a copy of the entry or an empty object, and
            // binding it to the reference keeps it alive to the end of this pass.
            const json::object& entry = item.is_object() ? item.as_object() : json::object();
            // Both forms of the time are stored as text; timeAsNumber remembers which one the file
            // used, so the feed can repeat it.
            if (const auto* time = entry.if_contains("created_time"); time && time->is_int64()) {
                p.createdTime = std::to_string(time->as_int64());
                p.timeAsNumber = true;
            } else {
                p.createdTime = r.Text("created_time");
            }
            p.code = r.Text("code");
            // An explicit null is a photo without a caption, while a missing key falls through to
            // Text and is an error.
            if (const auto* caption = entry.if_contains("caption"); caption && caption->is_null()) p.captionNull = true;
            else p.caption = r.Text("caption");
            // Read only when present, because an absent key must leave the defaults of DemoPhoto,
            // "jpg" and 640, untouched.
            if (entry.contains("format")) p.format = r.Text("format");
            if (entry.contains("height")) p.height = static_cast<int>(r.Int("height"));
            if (r.Ok() && p.format != "jpg" && p.format != "png" && p.format != "webp") r.Fail("format must be jpg, png or webp");
            if (r.Ok() && (p.height < 100 || p.height > 1600)) r.Fail("height must be from 100 to 1600");
            p.tags = r.Texts("tags");
            p.likes = r.Int("likes", false);
            p.comments = r.Int("comments", false);
            p.location = r.Text("location", false);
            p.filter = r.Text("filter", false);
            // The sort below runs std::stoll on this text, which throws on text that is not a
            // number, so the check has to come first.
            if (r.Ok() && !RequestParams::Integer(p.createdTime, 0, INT32_MAX)) r.Fail("created_time is not epoch text");
            // The id is put into the set only after it passed as a number. Uniqueness is judged on
            // the text.
            if (r.Ok() && (!RequestParams::Integer(p.id, 1, INT64_MAX) || !photoIds.insert(p.id).second)) {
                r.Fail("id must be unique digits");
            }
            if (!r.Ok()) return nullptr;
            demo->photos.push_back(std::move(p));
        }
        // Compares numbers, not text: as text "999" would rank above "1000" and count as newer.
        std::stable_sort(demo->photos.begin(), demo->photos.end(), [](const DemoPhoto& a, const DemoPhoto& b) {
            return std::stoll(a.createdTime) > std::stoll(b.createdTime);
        });
    }

    json::value terms;
    if (!ReadArray(folder / "viagens.json", terms, error)) return nullptr;
    // Separate from the ids above, so a term may have the same number as a post or picture.
    std::set<std::int64_t> termIds;
    for (const auto& item : terms.as_array()) {
        Reader r(item, "viagens.json entry " + std::to_string(demo->terms.size()), error);
        DemoTerm t;
        t.id = r.Int("id");
        t.name = r.Text("name");
        t.slug = r.Text("slug");
        t.description = r.Text("description", false);
        if (r.Ok() && !termIds.insert(t.id).second) r.Fail("id " + std::to_string(t.id) + " is used twice");
        if (!r.Ok()) return nullptr;
        demo->terms.push_back(std::move(t));
    }

    // Kept as a parsed tree. Just the presence of the two lists is checked, not what they hold.
    if (!ReadJsonFile(folder / "legacy-trips.json", demo->legacyTrips, error)) return nullptr;
    // Anything but an object gives null for both lists and so ends in the same error.
    const auto* trips = demo->legacyTrips.is_object() ? demo->legacyTrips.as_object().if_contains("trips") : nullptr;
    const auto* cruise = demo->legacyTrips.is_object() ? demo->legacyTrips.as_object().if_contains("cruise") : nullptr;
    if (trips == nullptr || cruise == nullptr || !trips->is_array() || !cruise->is_array()) {
        error = "legacy-trips.json: needs the lists \"trips\" and \"cruise\"";
        return nullptr;
    }
    return demo;
}

// A linear scan that gives null for an unknown id. The pointer leads into the vector, so it lasts
// as long as the DemoContent and its unchanged list.
const DemoPost* DemoContent::FindPost(std::int64_t id) const {
    for (const auto& p : posts) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

// Load itself calls this while checking posts, so it has to work on a half-filled object.
const DemoMedia* DemoContent::FindMedia(std::int64_t id) const {
    for (const auto& m : media) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

const DemoTerm* DemoContent::FindTerm(std::int64_t id) const {
    for (const auto& t : terms) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

}  // namespace contentserver
