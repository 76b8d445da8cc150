/*
 * Turns the JSON records under "trips/" into Trip assets that the rest of the app finds by name.
 * LoadTripAssets walks the listed files, parses each one and hands the object to ReadTrip, which
 * gives back either a complete trip or null with a reason. Registration comes only after that
 * check, so a half-read record never becomes an asset and a bad file costs only itself.
 */
#include "trips/Trip.h"

#include <boost/json.hpp>

#include <optional>

#include "engine/Log.h"

namespace json = boost::json;

namespace {

// The record's keys are the field names. Absent keys keep the defaults; a key of the wrong
// type makes the record unreadable.
// `shortMonths` tells how many months a list shorter than twelve had; the others stay ordinary.
std::shared_ptr<Trip> ReadTrip(const json::object& o, std::string& error, std::optional<size_t>& shortMonths) {
    auto trip = std::make_shared<Trip>();
    // An absent key counts as success and leaves `out` alone; only a value of the wrong type
    // returns false, with `error` set. The || chain below therefore stops at the first bad key,
    // and the message names that key.
    auto text = [&](const char* key, std::string& out) {
        if (const json::value* v = o.if_contains(key)) {
            if (!v->is_string()) { error = std::string("\"") + key + "\" is not a text"; return false; }
            out = std::string(v->get_string());
        }
        return true;
    };
    std::string interaction;
    if (!text("assetName", trip->assetName) || !text("Destination", trip->Destination) ||
        !text("Description", trip->Description) || !text("localization", trip->localization) ||
        !text("favoriteTemplate", trip->favoriteTemplate) || !text("videoName", trip->videoName) ||
        !text("linkInfo", trip->linkInfo) || !text("title", trip->title) || !text("InteractionType", interaction))
        return nullptr;
    trip->InteractionType.path = interaction;
    // An absent key and an empty text both end here, because the field starts out empty. The name
    // is what the asset is registered under.
    if (trip->assetName.empty()) { error = "\"assetName\" is missing"; return nullptr; }
    if (const json::value* v = o.if_contains("Date")) {
        if (!v->is_number()) { error = "\"Date\" is not a number"; return nullptr; }
        trip->Date = v->to_number<double>();
    }
    if (const json::value* v = o.if_contains("twoSpaces")) {
        if (!v->is_bool()) { error = "\"twoSpaces\" is not true or false"; return nullptr; }
        trip->twoSpaces = v->get_bool();
    }
    if (const json::value* v = o.if_contains("months")) {
        const json::array* a = v->if_array();
        // The upper bound keeps the index below inside the twelve-element `months` array.
        if (a == nullptr || a->size() > 12) { error = "\"months\" is not a list of up to 12"; return nullptr; }
        for (size_t i = 0; i < a->size(); ++i) {
            if (!(*a)[i].is_bool()) { error = "\"months\" holds something other than true or false"; return nullptr; }
            trip->months[i] = (*a)[i].get_bool();
        }
        // A list of 5 fills months[0] to months[4] and reports 5. An empty list reports 0, which
        // still counts as a value and so still gets the caller's warning.
        if (a->size() < 12) shortMonths = a->size();
    }
    if (const json::value* v = o.if_contains("images")) {
        const json::array* a = v->if_array();
        if (a == nullptr) { error = "\"images\" is not a list"; return nullptr; }
        for (const json::value& image : *a) {
            if (!image.is_string()) { error = "\"images\" holds something other than a path"; return nullptr; }
            trip->images.push_back({std::string(image.get_string())});
        }
    }
    return trip;
}

}  // namespace

int LoadTripAssets(engine::Resources& resources) {
    int count = 0;
    for (const std::string& path : resources.List("trips")) {
        // The length test comes first because size() - 5 is unsigned and would wrap around for a
        // shorter path. The catalogue file is passed over silently, as it is not treated as a trip
        // record.
        if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0 || path == "trips/catalogue.json") continue;
        auto bytes = resources.ReadText(path);
        boost::system::error_code ec;
        // A file that gives no text is parsed as empty text, which is not valid JSON, so it takes
        // the same warning path as a malformed one.
        json::value doc = json::parse(bytes ? *bytes : std::string(), ec);
        std::string error = ec ? ec.message() : "";
        std::shared_ptr<Trip> trip;
        std::optional<size_t> shortMonths;
        if (!ec) {
            if (const json::object* o = doc.if_object()) trip = ReadTrip(*o, error, shortMonths);
            else error = "not a JSON object";
        }
        if (!trip) {
            engine::Log::Warning("Trip record " + path + " skipped: " + error);
            continue;
        }
        if (shortMonths)
            engine::Log::Warning("Trip record " + path + " marks " + std::to_string(*shortMonths) +
                                 " of the 12 months; the others read as ordinary months");
        // Copied out before the call: the order in which arguments are initialised is not fixed,
        // so reading trip->assetName beside std::move(trip) could find the pointer already
        // emptied.
        std::string name = trip->assetName;
        resources.RegisterAsset(std::move(name), std::move(trip));
        ++count;
    }
    return count;
}
