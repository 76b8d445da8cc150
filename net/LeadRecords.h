#pragma once
// std::vector<net::LeedData> leads;
// if (net::FromJson(answer, leads) && !leads.empty()) Use(leads[0].acf.email);
// form.emplace_back("viagens", net::JoinTripIds({2, 3}));   // "2,3"
//
// Custom-field layers write empty fields as false or "", a lead without fields as
// "acf": [] and numbers as text; the reader takes all of them (see JsonRecord.h).
//
// Lead and trip-term records of the content server.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/JsonRecord.h"

namespace net {

struct SingleString { std::string rendered; };

struct InterestTrips {
    int32_t term_id = 0;
    std::string name;
    std::string slug;
    int32_t term_group = 0;
    int32_t term_taxonomy_id = 0;
    std::string taxonomy;
    std::string description;
    int32_t parent = 0;
    int32_t count = 0;
    std::string filter;
};

struct ACF {
    std::string email;
    std::vector<InterestTrips> viagens_de_interesse;
    bool receber_novidades = false;
};

struct LeedData {
    ACF acf;
    int32_t id = 0;
    std::string date;
    std::string date_gmt;
    SingleString title;
    SingleString guid;
    std::string modified;
    std::string modified_gmt;
    std::string slug;
    std::string status;
    std::string type;
    std::string link;
    std::string template_;  // JSON key "template"
    std::vector<int32_t> viagens;
};

struct TripData {
    int32_t id = 0;
    int32_t count = 0;
    std::string description;
    std::string link;
    std::string name;
    std::string slug;
    std::string taxonomy;
};

struct LeedsData {
    std::vector<LeedData> tripData;
    static engine::Result<> FromLeadList(std::string_view json, LeedsData& out) {
        return FromJson(json, out.tripData);
    }
};

BOOST_DESCRIBE_STRUCT(SingleString, (), (rendered))
BOOST_DESCRIBE_STRUCT(InterestTrips, (), (term_id, name, slug, term_group, term_taxonomy_id, taxonomy, description,
                                          parent, count, filter))
BOOST_DESCRIBE_STRUCT(ACF, (), (email, viagens_de_interesse, receber_novidades))
BOOST_DESCRIBE_STRUCT(LeedData, (), (acf, id, date, date_gmt, title, guid, modified, modified_gmt, slug, status, type,
                                     link, template_, viagens))
BOOST_DESCRIBE_STRUCT(TripData, (), (id, count, description, link, name, slug, taxonomy))
BOOST_DESCRIBE_STRUCT(LeedsData, (), (tripData))

inline std::string_view JsonKey(const LeedData*, std::string_view field) {
    return field == "template_" ? std::string_view("template") : field;
}

// The answer of a lead write: WordPress answers the one lead as an object; a list of leads
// is read as well.
inline engine::Result<> ReadLeadAnswer(std::string_view json, std::vector<LeedData>& out) {
    if (FromJson(json, out)) return engine::Result<>::Ok();
    LeedData one;
    auto single = FromJson(json, one);
    if (!single) return single;
    out = {std::move(one)};
    return engine::Result<>::Ok();
}

// The leads whose e-mail is `email`, compared without regard to case as the site's database
// does. A site without the e-mail filter answers every lead; this keeps only the user's.
inline std::vector<LeedData> LeadsWithEmail(const std::vector<LeedData>& leads, std::string_view email) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    };
    std::vector<LeedData> mine;
    for (const LeedData& lead : leads)
        if (!email.empty() && lower(lead.acf.email) == lower(email)) mine.push_back(lead);
    return mine;
}

// Trip ids in decimal joined by ",": {2, 3} gives "2,3", none gives "".
inline std::string JoinTripIds(const std::vector<int32_t>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ",";
        out += std::to_string(ids[i]);
    }
    return out;
}

}  // namespace net
