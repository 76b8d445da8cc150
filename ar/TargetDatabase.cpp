/*
 * Reads the JSON target list and decodes each entry's picture into a shared, read-only database.
 * Loading is all or nothing: the first missing or malformed entry ends it with a Failure that
 * names the cause.
 */
#include "ar/TargetDatabase.h"

#include <boost/json.hpp>

#include "engine/ImageDecoder.h"
#include "engine/Resources.h"

// Searches in list order, so the first of two equal names is returned, or null for none. The
// pointer refers into `pictures` and holds only while that vector is alive and unchanged.
const ReferencePicture* TargetDatabase::Find(const std::string& name) const {
    for (const ReferencePicture& p : pictures)
        if (p.name == name) return &p;
    return nullptr;
}

engine::Result<std::shared_ptr<const TargetDatabase>> TargetDatabase::Load(engine::Resources& resources,
                                                                           const std::string& path) {
    const auto text = resources.ReadText(path);
    if (!text) return engine::Failure("the target list " + path + " is missing from the assets");
    boost::system::error_code ec;
    const boost::json::value doc = boost::json::parse(*text, ec);
    if (ec || !doc.is_array()) return engine::Failure(path + " is not a JSON array of targets");
    auto database = std::make_shared<TargetDatabase>();
    for (const boost::json::value& entry : doc.as_array()) {
        const boost::json::object* o = entry.if_object();
        // The tests run left to right, so `at` is reached only for a key that exists and cannot
        // throw; a non-object entry or non-string value ends as null.
        const boost::json::string* name = o && o->if_contains("name") ? o->at("name").if_string() : nullptr;
        const boost::json::string* picture = o && o->if_contains("picture") ? o->at("picture").if_string() : nullptr;
        if (name == nullptr || picture == nullptr) return engine::Failure(path + ": every target needs a name and a picture");
        ReferencePicture ref;
        ref.name = std::string(*name);
        if (const boost::json::value* width = o->if_contains("width")) {
            if (!width->is_number()) return engine::Failure(path + ": the width of " + ref.name + " is not a number");
            ref.width = static_cast<float>(width->to_number<double>());
            // Checked after narrowing to float, so a positive number too small for it, such as
            // 1e-60, has become 0 and is refused. An entry without a width keeps the default.
            if (!(ref.width > 0)) return engine::Failure(path + ": the width of " + ref.name + " must be above 0");
        }
        const auto bytes = resources.ReadText(std::string(*picture));
        if (!bytes) return engine::Failure("the picture " + std::string(*picture) + " of target " + ref.name + " is missing");
        auto decoded = engine::DecodeImage(*bytes);
        if (!decoded) return engine::Failure("the picture of target " + ref.name + " cannot be read: " + decoded.Error());
        ref.picture = std::move(*decoded);
        database->pictures.push_back(std::move(ref));
    }
    return std::shared_ptr<const TargetDatabase>(std::move(database));
}
