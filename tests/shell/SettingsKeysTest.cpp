/*
 * Checks the settings table and the per-id media keys against literals written out by hand, so a
 * change to either one fails here.
 */
#include "shell/SettingsKeys.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Installed copies hold their values under these exact names; a changed letter loses them.
TEST(SettingsKeysTest, TheTableHoldsTheStoredNamesWithTheirTypes) {
    using Type = SettingsKey::Type;
    const std::vector<std::pair<std::string, Type>> stored = {
        {"LoginOK", Type::Int},
        {"UserName", Type::Text},
        {"UserEmail", Type::Text},
        {"UserDestiny", Type::Text},
        {"RemoveLogin", Type::Int},
        {"FirstAlert", Type::Int},
        {"ToFavorite", Type::Int},
        {"isLogged", Type::Int},
        {"blog_data", Type::Text},
        {"instagram_data", Type::Text},
        {"media_feature_", Type::Text},
        {"VideoToLoad", Type::Text},
        {"Obj Name", Type::Text},
    };
    // The comparison covers order and length as well, so a key added to kAll or moved within it
    // needs the same edit in the list above.
    std::vector<std::pair<std::string, Type>> table;
    for (const SettingsKey& key : SettingsKeys::kAll) table.emplace_back(std::string(key.name), key.type);
    EXPECT_EQ(table, stored);
}

TEST(SettingsKeysTest, MediaFeatureKeysEndInTheIdInDecimal) {
    // The ids must stay 64 bits wide: 4294967296 is 2^32, and cut to 32 bits it would give
    // "media_feature_0", the key of another case.
    const std::pair<int64_t, const char*> cases[] = {
        {7, "media_feature_7"},
        {1234, "media_feature_1234"},
        {0, "media_feature_0"},
        {4294967296, "media_feature_4294967296"},  // ids past 32 bits
    };
    for (const auto& [id, key] : cases) EXPECT_EQ(SettingsKeys::MediaFeatureKey(id), key);
}
