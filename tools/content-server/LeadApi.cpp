/*
 * Serves leads and trip terms as JSON in the shapes of the WordPress REST API. The four lead
 * handlers first ask auth_ for a refusal, then check the id, the paging or the form, call store_,
 * read the counts per term and build the answer with LeadJson. Terms needs no authorization and
 * lists the terms of demo_ with the same counts. Store calls report failure through an error text,
 * which has to be tested before their result is used; StoreFailure turns it into a 500.
 */
#include "LeadApi.h"

#include "BlogApi.h"
#include "Paging.h"
#include "RequestParams.h"
#include "ServerLog.h"
#include "WallClock.h"

#include <algorithm>
#include <cctype>

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

using BadParams = std::vector<std::pair<std::string, std::string>>;

// The detail goes to the log only; the client gets the same fixed message whatever failed in the
// store.
Reply StoreFailure(const std::string& error) {
    ServerLog::Line("error: lead store: " + error);
    return Reply::WpError(500, "rest_db_error", "The lead could not be read or saved.");
}

// One 404 serves both an id that is out of range and an id that no lead has.
Reply InvalidId() { return Reply::WpError(404, "rest_post_invalid_id", "Invalid post ID."); }

// The fields a create or update form carries. "password" is the post's password, which
// the site keeps in the clear and shows to editors: a client must never send a secret in
// it (older developer forms sent the service account's).
LeadFields ReadForm(const httplib::Params& form, BadParams& bad) {
    // Problems are collected in `bad` instead of ending the read, so one answer can list them all.
    // Some values are stored even after a problem was noted, so callers must test `bad` before
    // they use the result.
    LeadFields fields;
    if (auto title = RequestParams::Value(form, "title")) {
        // The limit counts bytes, not letters: in UTF-8 a title of 101 times "ã" has 202 bytes and
        // is refused.
        if (title->size() > 200) bad.emplace_back("title", "title is longer than 200 bytes");
        fields.title = std::move(*title);
    }
    if (auto email = RequestParams::Value(form, "fields[email]")) {
        if (email->size() > 254) bad.emplace_back("fields[email]", "fields[email] is longer than 254 bytes");
        fields.email = std::move(*email);
    }
    if (auto flag = RequestParams::Value(form, "fields[receber_novidades]")) {
        // Only these exact lower-case words and digits count. A key sent with empty text means
        // false, while a key left out does not touch the field.
        if (*flag == "true" || *flag == "1") fields.receberNovidades = true;
        else if (*flag == "false" || *flag == "0" || flag->empty()) fields.receberNovidades = false;
        else bad.emplace_back("fields[receber_novidades]", "fields[receber_novidades] is not a boolean");
    }
    if (auto password = RequestParams::Value(form, "password")) fields.password = std::move(*password);
    if (auto status = RequestParams::Value(form, "status")) {
        if (*status == "publish" || *status == "draft" || *status == "pending" || *status == "private") {
            fields.status = std::move(*status);
        } else {
            bad.emplace_back("status", "status is not one of publish, draft, pending, private");
        }
    }
    // "viagens" sets the lead's terms; the custom field "viagens_de_interesse" is a field of
    // its own, as on the site: neither one fills the other.
    for (const char* name : {"viagens", "fields[viagens_de_interesse]"}) {
        const auto text = RequestParams::Value(form, name);
        if (!text) continue;
        // A list that cannot be read is noted under its own key, and the loop goes on, so both
        // keys can be reported together.
        auto ids = RequestParams::IdList(*text);
        if (!ids) {
            bad.emplace_back(name, std::string(name) + " must be trip ids separated by commas");
            continue;
        }
        (std::string_view(name) == "viagens" ? fields.viagens : fields.interest) = std::move(*ids);
    }
    return fields;
}

}  // namespace

// As the site assigns terms: ids with no term are dropped, and the terms are kept (and
// listed) in the order of their names.
std::vector<std::int64_t> LeadApi::KnownTermsByName(const std::vector<std::int64_t>& ids) const {
    // Works on term pointers, so a repeated id is found by comparing addresses and kept once. If 3
    // is "Chile", 7 is "Bolivia" and 99 has no term, the ids 3, 7, 3, 99 first give the terms 3, 7
    // and after sorting the result 7, 3. An empty list stays empty.
    std::vector<const DemoTerm*> terms;
    for (const std::int64_t id : ids) {
        const DemoTerm* t = demo_.FindTerm(id);
        if (t != nullptr && std::find(terms.begin(), terms.end(), t) == terms.end()) terms.push_back(t);
    }
    std::sort(terms.begin(), terms.end(), [](const DemoTerm* a, const DemoTerm* b) { return NameLess(a->name, b->name); });
    std::vector<std::int64_t> out;
    for (const DemoTerm* t : terms) out.push_back(t->id);
    return out;
}

bool LeadApi::NameLess(const std::string& a, const std::string& b) {
    // Compares byte by byte without regard to ASCII case, so "bolivia" and "Bolivia" are equal in
    // order and neither is less. The casts are needed because tolower is undefined for negative
    // values, which the bytes of accented UTF-8 letters become where char is signed.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void LeadApi::Register(Router& router) {
    // Create and Update are both POST and are told apart by the id in the path, which the handlers
    // read as req.matches[1]. The lambdas capture `this`, so this object must outlive the router's
    // use of them.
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
    // The paging values are read before the store is touched; whether the requested page exists
    // can be checked only later, when the number of leads is known.
    if (auto bad = Paging::Read(query, page)) return *bad;
    auto key = RequestParams::Value(query, "filter[meta_key]");
    auto value = RequestParams::Value(query, "filter[meta_value]");
    // A site without the filter ignores the parameters and lists every lead.
    if (!options_.emailFilter) key.reset(), value.reset();
    // Both parameters or neither must be present. A key other than "email" is refused, and so is
    // "email" without a value or a value without a key. With the filter switched off both were
    // reset above, so this test then passes.
    if ((key && *key != "email") || (key.has_value() != value.has_value())) {
        return Reply::WpInvalidParams(
            {{"filter", "leads are filtered by filter[meta_key]=email together with filter[meta_value]"}});
    }
    std::string error;
    // From here on a present key implies a present value, which makes the dereference of `value`
    // valid.
    const std::vector<Lead> leads = key ? store_.FindByEmail(*value, error) : store_.All(error);
    if (!error.empty()) return StoreFailure(error);
    if (auto bad = Paging::Check(page, leads.size())) return *bad;
    // Read once for the whole page, since LeadJson looks up its counts in this map for each lead.
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);

    // The loop indexes `leads` directly, so it relies on the slice lying within the list; Check
    // has to run before it.
    const auto [first, count] = Paging::Slice(page, leads.size());
    json::array list;
    for (std::size_t i = first; i < first + count; ++i) list.push_back(LeadJson(leads[i], counts, ctx.origin));
    Reply reply = Reply::Json(200, list);
    // The total is the number of leads after filtering, not the number on this page.
    Paging::AddHeaders(reply, page, leads.size(), ctx.origin + "/wp-json/wp/v2/leeds");
    return reply;
}

Reply LeadApi::Show(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    // The route's pattern admits any run of digits, so 0 and numbers beyond 64 bits still arrive
    // here. They get the same 404 as an unknown lead.
    const auto id = RequestParams::Integer(req.matches[1].str(), 1, INT64_MAX);
    if (!id) return InvalidId();
    const LeadResult found = store_.Find(*id);
    // The error is tested first: a failed read also may bring no lead, and it must not be reported
    // as a 404.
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
    LeadFields fields = ReadForm(RequestParams::Form(req), bad);
    if (!bad.empty()) return Reply::WpInvalidParams(bad);
    // Only the terms are filtered and sorted; the ids in `interest` go to the store as sent. The
    // test keeps "not sent" apart from "sent but empty": if all ids are unknown, the list is
    // present and empty.
    if (fields.viagens) fields.viagens = KnownTermsByName(*fields.viagens);
    const LeadResult created = store_.Create(fields, WallClock::Now());
    // A create without a lead counts as a failure even when the store gives no error text, so a
    // text is supplied for the log. In Update a missing lead means an unknown id instead.
    if (!created.error.empty() || !created.lead) return StoreFailure(created.error.empty() ? "not saved" : created.error);
    std::string error;
    // Read after the save, so the counts in the answer are not those from before this lead was
    // stored.
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    Reply reply = Reply::Json(201, LeadJson(*created.lead, counts, ctx.origin));
    reply.headers.emplace_back("Location", ctx.origin + "/wp-json/wp/v2/leeds/" + std::to_string(created.lead->id));
    return reply;
}

Reply LeadApi::Update(const httplib::Request& req, const RequestContext& ctx) const {
    if (auto refusal = auth_.Refusal(req)) return *refusal;
    const auto id = RequestParams::Integer(req.matches[1].str(), 1, INT64_MAX);
    if (!id) return InvalidId();
    BadParams bad;
    LeadFields fields = ReadForm(RequestParams::Form(req), bad);
    // The form is judged before the lead is looked up, so a bad form sent to an unknown id gets
    // the parameter error, not the 404.
    if (!bad.empty()) return Reply::WpInvalidParams(bad);
    if (fields.viagens) fields.viagens = KnownTermsByName(*fields.viagens);
    const LeadResult updated = store_.Update(*id, fields, WallClock::Now());
    if (!updated.error.empty()) return StoreFailure(updated.error);
    // No error and no lead means the store has no lead with this id.
    if (!updated.lead) return InvalidId();
    std::string error;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    return Reply::Json(200, LeadJson(*updated.lead, counts, ctx.origin));
}

// Trip terms are public, as every term list of the site is.
Reply LeadApi::Terms(const httplib::Request&, const RequestContext& ctx) const {
    std::string error;
    const auto counts = store_.CountsByTerm(error);
    if (!error.empty()) return StoreFailure(error);
    const std::string api = ctx.origin + "/wp-json/wp/v2";
    std::vector<const DemoTerm*> sorted;
    // Sorting pointers leaves the terms in demo_ untouched and copies none of them. They must stay
    // in place until the answer is built.
    for (const DemoTerm& t : demo_.terms) sorted.push_back(&t);
    std::sort(sorted.begin(), sorted.end(), [](const DemoTerm* a, const DemoTerm* b) { return NameLess(a->name, b->name); });
    json::array terms;
    for (const DemoTerm* term : sorted) {
        const DemoTerm& t = *term;
        // A term with no entry in the map is listed with a count of 0 rather than left out.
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
    // The request is not read, so paging parameters have no effect: all terms come at once, as one
    // page, or as zero pages when there are none.
    reply.headers.emplace_back("X-WP-Total", std::to_string(demo_.terms.size()));
    reply.headers.emplace_back("X-WP-TotalPages", demo_.terms.empty() ? "0" : "1");
    return reply;
}

json::object LeadApi::LeadJson(const Lead& lead, const std::map<std::int64_t, std::int64_t>& counts,
                               const std::string& origin) const {
    // The two lists differ in shape: `viagens` goes out as bare ids, while `interest` is expanded
    // into full term records and keeps the stored order.
    json::array viagens;
    for (const std::int64_t id : lead.viagens) viagens.push_back(id);
    json::array interest;
    for (const std::int64_t id : lead.interest) {
        // Ids the site has no term for are stored but have no term record.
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
    // The custom-field layer's shapes: a lead that never had a field has "acf": [], an
    // empty field is false, a flag is "1" or "0".
    json::value acf = json::array{};
    if (lead.hasFields) {
        // The test for empty looks at the records built above, not at the stored ids. If only 7
        // has a term, the ids 7, 99 give a list with one record, and 99 alone gives false, just
        // like no ids at all.
        acf = json::object{
            {"email", lead.email},
            {"viagens_de_interesse", interest.empty() ? json::value(false) : json::value(std::move(interest))},
            {"receber_novidades", lead.receberNovidades ? "1" : "0"},
        };
    }
    const std::string api = origin + "/wp-json/wp/v2";
    const std::string self = api + "/leeds/" + std::to_string(lead.id);
    // Each time is stored once, in GMT, and written twice: in the site's time and in GMT. The
    // title is escaped because "rendered" holds HTML. `viagens` and `acf` are moved into the
    // result and must not be used after this.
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
        {"password", lead.password},  // the edit view, which the service account gets
        {"viagens", std::move(viagens)},
        {"acf", std::move(acf)},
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
