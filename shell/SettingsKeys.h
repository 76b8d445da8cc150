#pragma once
// settings.WriteInt(SettingsKeys::kFirstAlert, 1);
// settings.ReadText(SettingsKeys::MediaFeatureKey(post.featured_media));
//
// The one table of the keys the app keeps in the stored settings, each with the one type it
// is used with. Names are case-sensitive and stay exactly as installed copies stored them,
// the space in "Obj Name" included. Any module may include this file; it needs no library.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct SettingsKey {
    enum class Type { Int, Text };

    std::string_view name;
    Type type;

    // The store's calls take the name.
    constexpr operator std::string_view() const { return name; }
};

namespace SettingsKeys {

using Type = SettingsKey::Type;

inline constexpr SettingsKey kLoginOK{"LoginOK", Type::Int};                // 1: registered for the newsletter
inline constexpr SettingsKey kUserName{"UserName", Type::Text};             // the registered user's name
inline constexpr SettingsKey kUserEmail{"UserEmail", Type::Text};           // finds the user's lead record
inline constexpr SettingsKey kUserDestiny{"UserDestiny", Type::Text};       // written empty, never read
inline constexpr SettingsKey kRemoveLogin{"RemoveLogin", Type::Int};        // 1: the one-time login clean-up ran
inline constexpr SettingsKey kFirstAlert{"FirstAlert", Type::Int};          // 1: the welcome alert was seen
inline constexpr SettingsKey kToFavorite{"ToFavorite", Type::Int};          // a trip id waiting for registration
inline constexpr SettingsKey kIsLogged{"isLogged", Type::Int};              // 1: the legacy account is logged in
inline constexpr SettingsKey kBlogData{"blog_data", Type::Text};            // the blog posts last fetched, as JSON
inline constexpr SettingsKey kInstagramData{"instagram_data", Type::Text};  // the photo feed last fetched
// A prefix: one key per post image, see MediaFeatureKey.
inline constexpr SettingsKey kMediaFeature{"media_feature_", Type::Text};   // a featured-media record, as JSON
inline constexpr SettingsKey kVideoToLoad{"VideoToLoad", Type::Text};       // a downloaded video for the next scene
inline constexpr SettingsKey kObjName{"Obj Name", Type::Text};              // the 3D object for the next scene

inline constexpr std::array kAll{
    kLoginOK,  kUserName, kUserEmail,     kUserDestiny,  kRemoveLogin, kFirstAlert, kToFavorite,
    kIsLogged, kBlogData, kInstagramData, kMediaFeature, kVideoToLoad, kObjName,
};

// The cached record of a post's featured media: the prefix and the id in decimal.
inline std::string MediaFeatureKey(int64_t featuredMedia) {
    return std::string(kMediaFeature.name) + std::to_string(featuredMedia);
}

}  // namespace SettingsKeys
