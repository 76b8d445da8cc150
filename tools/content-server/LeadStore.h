#pragma once
// LeadStore leads(db);
// LeadFields fields; fields.email = "ana@exemplo.com.br"; fields.viagens = std::vector<std::int64_t>{12};
// auto created = leads.Create(fields, WallClock::Now());
// leads.FindByEmail("ana@exemplo.com.br");
//
// Lead records and their trip terms, in SQLite. A lead's trip list keeps the order and
// the ids it was given (the routes decide which ids count); the list is replaced whole on
// every write. The custom field of trips of interest is a list of its own.
#include "Database.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace contentserver {

struct Lead {
    std::int64_t id = 0;
    std::string title;
    std::string email;
    bool receberNovidades = false;
    std::string status;
    std::string slug;
    std::int64_t createdGmt = 0;
    std::int64_t modifiedGmt = 0;
    std::vector<std::int64_t> viagens;
    std::vector<std::int64_t> interest;  // the custom field viagens_de_interesse
    bool hasFields = false;              // some custom field was ever written
    std::string password;                // the post's password, kept in the clear as the site does
};

// The fields one write sets; an absent field keeps its value (or its default on create).
struct LeadFields {
    std::optional<std::string> title;
    std::optional<std::string> email;
    std::optional<bool> receberNovidades;
    std::optional<std::string> status;
    std::optional<std::vector<std::int64_t>> viagens;
    std::optional<std::vector<std::int64_t>> interest;
    std::optional<std::string> password;
};

struct LeadResult {
    std::optional<Lead> lead;  // absent: not found (error empty) or failed (error set)
    std::string error;
};

class LeadStore {
public:
    explicit LeadStore(Database& db) : db_(db) {}

    bool CreateSchema(std::string& error);

    // Published leads only, as the site lists them. Case-insensitive on ASCII letters, as
    // the site's database compares e-mails.
    std::vector<Lead> FindByEmail(const std::string& email, std::string& error);
    std::vector<Lead> All(std::string& error);
    LeadResult Find(std::int64_t id);
    LeadResult Create(const LeadFields& fields, std::int64_t now);
    LeadResult Update(std::int64_t id, const LeadFields& fields, std::int64_t now);
    // Number of leads that hold each trip term.
    std::map<std::int64_t, std::int64_t> CountsByTerm(std::string& error);

private:
    bool AddColumns(std::string& error);
    bool LoadTerms(Lead& lead, std::string& error);
    bool WriteTerms(std::int64_t leadId, const std::vector<std::int64_t>& terms, std::string& error);
    std::string UniqueSlug(const std::string& title, std::int64_t leadId, std::string& error);
    std::vector<Lead> ReadLeads(Statement& st, std::string& error);

    Database& db_;
};

}  // namespace contentserver
