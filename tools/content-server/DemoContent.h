#pragma once
// auto demo = DemoContent::Load("assets/demo-content", error);
// demo->posts.front().title
//
// The content the server starts with, read once from the demo folder: blog posts and their
// pictures, the photo feed, the trip terms and the legacy trip list. It is read-only, so
// request threads share it without locking. Texts may hold "{{origin}}", which the routes
// replace with the address the client used.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

namespace contentserver {

struct DemoPost {
    std::int64_t id = 0;
    std::int64_t dateGmt = 0;
    std::int64_t modifiedGmt = 0;
    std::string slug;
    std::string title;
    std::string content;
    std::string excerpt;
    std::int64_t author = 0;
    std::int64_t featuredMedia = 0;  // 0: no picture
    bool sticky = false;
    std::string format;
    std::string commentStatus;
    std::string pingStatus;
    std::vector<std::int64_t> categories;
    std::vector<std::int64_t> tags;
};

struct DemoMedia {
    std::int64_t id = 0;
    std::string file;  // "YYYY/MM/name.jpg" under uploads/
    int width = 0;
    int height = 0;
    std::string title;
    std::string altText;
    std::int64_t post = 0;
    std::int64_t dateGmt = 0;
};

struct DemoPhotoUser {
    std::string id;
    std::string username;
    std::string fullName;
    std::string profilePicture;  // file under photos/
};

struct DemoPhoto {
    std::string id;
    std::string createdTime;  // seconds since 1970, as text
    bool timeAsNumber = false;  // the feed sends it as a JSON number (the service does both)
    bool captionNull = false;   // the post has no caption: "caption": null
    std::string format = "jpg";  // jpg, png or webp
    int height = 640;            // of the 640 pixels wide picture; the others scale with it
    std::string code;
    std::string caption;
    std::vector<std::string> tags;
    std::int64_t likes = 0;
    std::int64_t comments = 0;
    std::string location;
    std::string filter;
};

struct DemoTerm {
    std::int64_t id = 0;
    std::string name;
    std::string slug;
    std::string description;
};

struct DemoContent {
    std::filesystem::path folder;
    std::vector<DemoPost> posts;  // newest first
    std::vector<DemoMedia> media;
    DemoPhotoUser photoUser;
    std::vector<DemoPhoto> photos;  // newest first
    std::vector<DemoTerm> terms;
    boost::json::value legacyTrips;  // the legacy API's trip list, served as it is

    static std::unique_ptr<DemoContent> Load(const std::filesystem::path& folder, std::string& error);

    const DemoPost* FindPost(std::int64_t id) const;
    const DemoMedia* FindMedia(std::int64_t id) const;
    const DemoTerm* FindTerm(std::int64_t id) const;

    std::filesystem::path UploadsFolder() const { return folder / "uploads"; }
    std::filesystem::path PhotosFolder() const { return folder / "photos"; }
    std::filesystem::path VideosFolder() const { return folder / "videos"; }
};

}  // namespace contentserver
