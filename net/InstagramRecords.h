/*
 * Plain records that net::FromJson fills from the top down: the feed, its posts, then each post's
 * user, images and caption. A missing or null part keeps its defaults, but one value that cannot
 * be converted fails the whole feed.
 */
#pragma once
// net::InstagramData feed;
// if (net::FromJson(answer, feed)) for (auto& post : feed.data) Show(post.caption.text);
//
// The photo service's recent-media records; only the declared keys are read.
#include <cstdint>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

namespace net {

struct UserData {
    std::string id;
    std::string full_name;
    std::string profile_picture;
    std::string username;
};
struct ImageData {
    int32_t width = 0;
    int32_t height = 0;
    std::string url;
};
struct ImagesData {
    ImageData thumbnail;
    ImageData low_resolution;
    ImageData standard_resolution;
};
struct CaptionData {
    std::string id;
    std::string text;
    // Kept as text, unlike the post's own time; a whole number in the answer is turned into text.
    std::string created_time;
    UserData from;
};
struct InstagramPostData {
    std::string id;
    UserData user;
    ImagesData images;
    CaptionData caption;
    // Seconds since 1970. Text such as "1500000000" is converted; a value beyond 32 bits fails the
    // read.
    int32_t created_time = 0;
    std::string type;
    std::string link;
};
struct InstagramData {
    std::vector<InstagramPostData> data;
};

// The reader sees only members listed here, so a new field must be added to its list too.
BOOST_DESCRIBE_STRUCT(UserData, (), (id, full_name, profile_picture, username))
BOOST_DESCRIBE_STRUCT(ImageData, (), (width, height, url))
BOOST_DESCRIBE_STRUCT(ImagesData, (), (thumbnail, low_resolution, standard_resolution))
BOOST_DESCRIBE_STRUCT(CaptionData, (), (id, text, created_time, from))
BOOST_DESCRIBE_STRUCT(InstagramPostData, (), (id, user, images, caption, created_time, type, link))
BOOST_DESCRIBE_STRUCT(InstagramData, (), (data))

}  // namespace net
