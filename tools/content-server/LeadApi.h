#pragma once
// LeadApi leads(store, demo, auth);
// leads.Register(server);  // /wp-json/wp/v2/leeds, /leeds/<id>, /viagens
//
// Lead records (the custom post type "leeds" with its custom fields in "acf") and the
// trip terms ("viagens"). Lead routes need the service account's bearer token; the term
// list is public. Only published leads are listed.
#include "DemoContent.h"
#include "LeadStore.h"
#include "Router.h"
#include "ServiceAuth.h"

#include <boost/json/object.hpp>

namespace contentserver {

struct LeadApiOptions {
    // The site's e-mail meta filter on the lead list; without it every lead is listed.
    bool emailFilter = true;
};

class LeadApi {
public:
    LeadApi(LeadStore& store, const DemoContent& demo, const ServiceAuth& auth, LeadApiOptions options = {})
        : store_(store), demo_(demo), auth_(auth), options_(options) {}
    void Register(Router& router);

private:
    Reply List(const httplib::Request& req, const RequestContext& ctx) const;
    Reply Show(const httplib::Request& req, const RequestContext& ctx) const;
    Reply Create(const httplib::Request& req, const RequestContext& ctx) const;
    Reply Update(const httplib::Request& req, const RequestContext& ctx) const;
    Reply Terms(const httplib::Request& req, const RequestContext& ctx) const;

    boost::json::object LeadJson(const Lead& lead, const std::map<std::int64_t, std::int64_t>& counts,
                                 const std::string& origin) const;

    std::vector<std::int64_t> KnownTermsByName(const std::vector<std::int64_t>& ids) const;
    static bool NameLess(const std::string& a, const std::string& b);

    LeadStore& store_;
    const DemoContent& demo_;
    const ServiceAuth& auth_;
    LeadApiOptions options_;
};

}  // namespace contentserver
