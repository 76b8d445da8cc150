#include "LeadApi.h"

#include "BlogApi.h"
#include "Paging.h"
#include "RequestParams.h"
#include "ServerLog.h"
#include "WallClock.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

using BadParams = std::vector<std::pair<std::string, std::string>>;

Reply StoreFailure(const std::string& error) {
    ServerLog::Line("error: lead store: " + error);
    return Reply::WpError(500, "rest_db_error", "The lead could not be read or saved.");
}

Reply InvalidId() { return Reply::WpError(404, "rest_post_invalid_id", "Invalid post ID."); }

// The fields a create or update form carries. The developer form also sends the service
// account's user name and password; those are never read here, let alone stored.
LeadFields ReadForm(const httplib::Params& form, BadParams& bad) {
    LeadFields fields;
    if (auto title = RequestParams::Value(form, "title")) {
        if (title->size() > 200) bad.emplace_back("title", "title is longer than 200 bytes");
        fields.title = std::move(*title);
    }
    if (auto email = RequestParams::Value(form, "fields[email]")) {
        if (email->size() > 254) bad.emplace_back("fields[email]", "fields[email] is longer than 254 bytes");
        fields.email = std::move(*email);
    }
    if (auto flag = RequestParams::Value(form, "fields[receber_novidades]")) {
        if (*flag == "true" || *flag == "1") fields.receberNovidades = true;
        else if (*flag == "false" || *flag == "0" || flag->empty()) fields.receberNovidades = false;
        else bad.emplace_back("fields[receber_novidades]", "fields[receber_novidades] is not a boolean");
    }
    if (auto status = RequestParams::Value(form, "status")) {
        if (*status == "publish" || *status == "draft" || *status == "pending" || *status == "private") {
            fields.status = std::move(*status);
        } else {
            bad.emplace_back("status", "status is not one of publish, draft, pending, private");
        }
    }
    // "viagens" sets the lead's terms; the custom field of the developer form sets the same
    // terms (the field is bound to the taxonomy), so either one fills the list.
    for (const char* name : {"viagens", "fields[viagens_de_interesse]"}) {
        const auto text = RequestParams::Value(form, name);
        if (!text) continue;
        auto ids = RequestParams::IdList(*text);
        if (!ids) {
            bad.emplace_back(name, std::string(name) + " must be trip ids separated by commas");
            break;
        }
        fields.viagens = std::move(*ids);
        break;
    }
    return fields;
}

}  // namespace

void LeadApi::Register(Router& router) {
    router.Get(R"(/wp-json/wp/v2/leeds/?)", [this](const auto& req, const auto& ctx) { return List(req, ctx); });
    router.Post(R"(/wp-json/wp/v2/leeds/?)", [this](const auto& req, const auto& ctx) { return Create(req, ctx); });
    router.Get(R"(/wp-json/wp/v2/leeds/(\d+))", [this](const auto& req, const auto& ctx) { return Show(req, ctx); });
    router.Post(R"(/wp-json/wp/v2/leeds/(\d+))", [this](const auto& req, const auto& ctx) { return Update(req, ctx); });
    router.Get(R"(/wp-json/wp/v2/viagens/?)", [this](const auto& req, const auto& ctx) { return Terms(req, ctx); });
}

Reply LeadApi::List(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    const auto query = RequestParams::Query(req);
    PageRequest page;
    if (auto bad = Paging::Read(query, page)) return *bad;
    const auto key = RequestParams::Value(query, "filter[meta_key]");
    const auto value = RequestParams::Value(query, "filter[meta_value]");
    if ((key && *key != "email") || (key.has_value() != value.has_value())) {
        return Reply::WpInvalidParams(
            {{"filter", "leads are filtered by filter[meta_key]=email together with filter[meta_value]"}});
    }
    std::string error;
    const std::vector<Lead> leads = key ? store_.FindByEmail(*value, error) : store_.All(error);
    if (!error.empty()) return StoreFailure(error);
    if (auto bad = Paging::Check(page, leads.size())) return *bad;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);

    const auto [first, count] = Paging::Slice(page, leads.size());
    json::array list;
    for (std::size_t i = first; i < first + count; ++i) list.push_back(LeadJson(leads[i], counts, ctx.origin));
    Reply reply = Reply::Json(200, list);
    Paging::AddHeaders(reply, page, leads.size(), ctx.origin + "/wp-json/wp/v2/leeds");
    return reply;
}

Reply LeadApi::Show(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    const auto id = RequestParams::Integer(req.matches[1].str(), 1, INT64_MAX);
    if (!id) return InvalidId();
    const LeadResult found = store_.Find(*id);
    if (!found.error.empty()) return StoreFailure(found.error);
    if (!found.lead) return InvalidId();
    std::string error;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    return Reply::Json(200, LeadJson(*found.lead, counts, ctx.origin));
}

Reply LeadApi::Create(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    BadParams bad;
    const LeadFields fields = ReadForm(RequestParams::Form(req), bad);
    if (bad.empty() && (!fields.email || fields.email->empty())) {
        bad.emplace_back("fields[email]", "fields[email] is required: leads are found by it");
    }
    if (!bad.empty()) return Reply::WpInvalidParams(bad);
    const LeadResult created = store_.Create(fields, WallClock::Now());
    if (!created.error.empty() || !created.lead) return StoreFailure(created.error.empty() ? "not saved" : created.error);
    std::string error;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    // The client's developer action reads the answer as a list of leads, so the new lead
    // comes as a list of one.
    Reply reply = Reply::Json(201, json::array{LeadJson(*created.lead, counts, ctx.origin)});
    reply.headers.emplace_back("Location", ctx.origin + "/wp-json/wp/v2/leeds/" + std::to_string(created.lead->id));
    return reply;
}

Reply LeadApi::Update(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    const auto id = RequestParams::Integer(req.matches[1].str(), 1, INT64_MAX);
    if (!id) return InvalidId();
    BadParams bad;
    const LeadFields fields = ReadForm(RequestParams::Form(req), bad);
    if (fields.email && fields.email->empty()) bad.emplace_back("fields[email]", "fields[email] cannot be emptied");
    if (!bad.empty()) return Reply::WpInvalidParams(bad);
    const LeadResult updated = store_.Update(*id, fields, WallClock::Now());
    if (!updated.error.empty()) return StoreFailure(updated.error);
    if (!updated.lead) return InvalidId();
    std::string error;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    return Reply::Json(200, LeadJson(*updated.lead, counts, ctx.origin));
}

Reply LeadApi::Terms(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    std::string error;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    const std::string api = ctx.origin + "/wp-json/wp/v2";
    json::array terms;
    for (const DemoTerm& t : demo_.terms) {
        const auto count = counts.find(t.id);
        terms.push_back(json::object{
            {"id", t.id},
            {"count", count == counts.end() ? 0 : count->second},
            {"description", t.description},
            {"link", ctx.origin + "/viagens/" + t.slug + "/"},
            {"name", t.name},
            {"slug", t.slug},
            {"taxonomy", "viagens"},
            {"parent", 0},
            {"meta", json::array{}},
            {"_links", json::object{
                           {"self", json::array{json::object{{"href", api + "/viagens/" + std::to_string(t.id)}}}},
                           {"collection", json::array{json::object{{"href", api + "/viagens"}}}},
                           {"about", json::array{json::object{{"href", api + "/taxonomies/viagens"}}}},
                           {"wp:post_type",
                            json::array{json::object{{"href", api + "/leeds?viagens=" + std::to_string(t.id)}}}},
                       }},
        });
    }
    Reply reply = Reply::Json(200, terms);
    reply.headers.emplace_back("X-WP-Total", std::to_string(demo_.terms.size()));
    reply.headers.emplace_back("X-WP-TotalPages", demo_.terms.empty() ? "0" : "1");
    return reply;
}

json::object LeadApi::LeadJson(const Lead& lead, const std::map<std::int64_t, std::int64_t>& counts,
                               const std::string& origin) const {
    json::array viagens;
    json::array interest;
    for (const std::int64_t id : lead.viagens) {
        viagens.push_back(id);
        // Ids the site has no term for are kept in the list but have no term record.
        if (const DemoTerm* t = demo_.FindTerm(id)) {
            const auto count = counts.find(id);
            interest.push_back(json::object{
                {"term_id", t->id},
                {"name", t->name},
                {"slug", t->slug},
                {"term_group", 0},
                {"term_taxonomy_id", t->id},
                {"taxonomy", "viagens"},
                {"description", t->description},
                {"parent", 0},
                {"count", count == counts.end() ? 0 : count->second},
                {"filter", "raw"},
            });
        }
    }
    const std::string api = origin + "/wp-json/wp/v2";
    const std::string self = api + "/leeds/" + std::to_string(lead.id);
    return json::object{
        {"id", lead.id},
        {"date", WallClock::FormatSiteTime(lead.createdGmt)},
        {"date_gmt", WallClock::FormatGmt(lead.createdGmt)},
        {"guid", json::object{{"rendered", origin + "/?post_type=leeds&p=" + std::to_string(lead.id)}}},
        {"modified", WallClock::FormatSiteTime(lead.modifiedGmt)},
        {"modified_gmt", WallClock::FormatGmt(lead.modifiedGmt)},
        {"slug", lead.slug},
        {"status", lead.status},
        {"type", "leeds"},
        {"link", origin + "/leeds/" + lead.slug + "/"},
        {"title", json::object{{"rendered", BlogApi::EscapeHtml(lead.title)}}},
        {"template", ""},
        {"viagens", std::move(viagens)},
        {"acf", json::object{
                    {"email", lead.email},
                    {"viagens_de_interesse", std::move(interest)},
                    {"receber_novidades", lead.receberNovidades},
                }},
        {"_links", json::object{
                       {"self", json::array{json::object{{"href", self}}}},
                       {"collection", json::array{json::object{{"href", api + "/leeds"}}}},
                       {"about", json::array{json::object{{"href", api + "/types/leeds"}}}},
                       {"wp:term", json::array{json::object{{"taxonomy", "viagens"},
                                                            {"embeddable", true},
                                                            {"href", api + "/viagens?post=" + std::to_string(lead.id)}}}},
                   }},
    };
}

}  // namespace contentserver
