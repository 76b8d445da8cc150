/*
 * Reads and writes leads in two SQLite tables, one row per lead in leads and one row per trip term
 * in lead_viagens. Every public method takes the database lock itself, while the private helpers
 * run under the caller's lock. Reads turn rows into Lead values and then load each lead's terms
 * with a second query. Create and Update do their work in one transaction, release the lock and
 * answer through Find, so the caller gets the lead as stored. CreateSchema has to succeed before
 * the other calls, since it makes the tables and adds columns to older ones.
 */
#include "LeadStore.h"

namespace contentserver {
namespace {

// The order here is the contract with ReadRow, which reads by index: id is 0, interest 8 and
// password 10. A column added in the middle shifts every index after it.
constexpr const char* kColumns =
    "id, title, email, receber_novidades, status, slug, created_gmt, modified_gmt, interest, has_fields, password";

// Gives the text kept in the interest column: {12, 7} becomes "12,7" and an empty list becomes "".
std::string JoinIds(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i > 0 ? "," : "") + std::to_string(ids[i]);
    return out;
}

// Reverses JoinIds. For "12,7" the first pass takes "12" and moves start to 3; the second finds no
// comma, takes "7" and stops. Empty text gives an empty list. std::stoll throws on a piece that is
// not a number, so the column must hold only what JoinIds writes.
std::vector<std::int64_t> SplitIds(const std::string& text) {
    std::vector<std::int64_t> ids;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto comma = text.find(',', start);
        ids.push_back(std::stoll(text.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

// Expects a statement that selected kColumns and stands on a row. The trip terms live in the other
// table, so viagens stays empty until LoadTerms fills it.
Lead ReadRow(const Statement& st) {
    Lead lead;
    lead.id = st.Int(0);
    lead.title = st.Text(1);
    lead.email = st.Text(2);
    lead.receberNovidades = st.Int(3) != 0;
    lead.status = st.Text(4);
    lead.slug = st.Text(5);
    lead.createdGmt = st.Int(6);
    lead.modifiedGmt = st.Int(7);
    lead.interest = SplitIds(st.Text(8));
    lead.hasFields = st.Int(9) != 0;
    lead.password = st.Text(10);
    return lead;
}

// The site's slugs: lower-case ASCII, accents dropped, other runs turned into one hyphen.
std::string SlugOf(const std::string& title) {
    static const std::pair<std::string_view, char> kFolds[] = {
        {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"Á", 'a'}, {"À", 'a'}, {"Â", 'a'}, {"Ã", 'a'},
        {"é", 'e'}, {"ê", 'e'}, {"è", 'e'}, {"É", 'e'}, {"Ê", 'e'}, {"í", 'i'}, {"Í", 'i'}, {"ó", 'o'}, {"ô", 'o'},
        {"õ", 'o'}, {"ö", 'o'}, {"Ó", 'o'}, {"Ô", 'o'}, {"Õ", 'o'}, {"ú", 'u'}, {"ü", 'u'}, {"Ú", 'u'}, {"ç", 'c'},
        {"Ç", 'c'}, {"ñ", 'n'},
    };
    std::string slug;
    // Remembers that a separator was passed. The hyphen is written only when another kept
    // character follows, so none leads or trails: "São Paulo 2024!" gives "sao-paulo-2024".
    bool hyphen = false;
    for (std::size_t i = 0; i < title.size();) {
        const unsigned char c = static_cast<unsigned char>(title[i]);
        char out = 0;
        std::size_t used = 1;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
            out = static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            out = static_cast<char>(c - 'A' + 'a');
        } else if (c >= 0x80) {
            // The folds are UTF-8 sequences of more than one byte, so a match must advance by the
            // whole sequence: "ã" yields 'a' and uses two bytes.
            for (const auto& [from, to] : kFolds) {
                if (title.compare(i, from.size(), from) == 0) {
                    out = to;
                    used = from.size();
                    break;
                }
            }
            // A character without a fold is skipped whole, by passing its continuation bytes
            // (10xxxxxx), and then counts as a separator.
            if (out == 0) {
                used = 1;
                while (i + used < title.size() && (static_cast<unsigned char>(title[i + used]) & 0xC0) == 0x80) ++used;
            }
        }
        i += used;
        if (out != 0) {
            if (hyphen && !slug.empty()) slug.push_back('-');
            hyphen = false;
            slug.push_back(out);
        } else {
            hyphen = true;
        }
    }
    return slug;
}

}  // namespace

// Can run at each start: existing tables and indexes are left alone. AddColumns comes second
// because it inspects the leads table, and on a table just created it finds nothing to add.
bool LeadStore::CreateSchema(std::string& error) {
    auto lock = db_.Lock();
    return db_.ExecuteFixed(
        "CREATE TABLE IF NOT EXISTS leads ("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  title TEXT NOT NULL,"
        "  email TEXT NOT NULL,"
        "  receber_novidades INTEGER NOT NULL,"
        "  status TEXT NOT NULL,"
        "  slug TEXT NOT NULL,"
        "  created_gmt INTEGER NOT NULL,"
        "  modified_gmt INTEGER NOT NULL,"
        "  interest TEXT NOT NULL DEFAULT '',"
        "  has_fields INTEGER NOT NULL DEFAULT 1,"
        "  password TEXT NOT NULL DEFAULT '');"
        "CREATE INDEX IF NOT EXISTS leads_by_email ON leads (email COLLATE NOCASE);"
        "CREATE TABLE IF NOT EXISTS lead_viagens ("
        "  lead_id INTEGER NOT NULL REFERENCES leads (id) ON DELETE CASCADE,"
        "  position INTEGER NOT NULL,"
        "  term_id INTEGER NOT NULL,"
        "  PRIMARY KEY (lead_id, position));",
        error) && AddColumns(error);
}

// Databases made before the custom field of trips of interest had its own column.
bool LeadStore::AddColumns(std::string& error) {
    bool hasInterest = false;
    Statement st(db_, "SELECT name FROM pragma_table_info('leads')");
    while (st.Step()) hasInterest = hasInterest || st.Text(0) == "interest";
    // Step also returns false on an error, so the end of the loop alone does not prove that the
    // column is missing.
    if (!st.Ok()) {
        error = st.Error();
        return false;
    }
    // The interest column stands for all three, which are added together. SQLite requires a
    // non-null default for a NOT NULL column added this way; has_fields defaults to 1, so older
    // rows count as having custom fields.
    if (hasInterest) return true;
    return db_.ExecuteFixed("ALTER TABLE leads ADD COLUMN interest TEXT NOT NULL DEFAULT '';"
                            "ALTER TABLE leads ADD COLUMN has_fields INTEGER NOT NULL DEFAULT 1;"
                            "ALTER TABLE leads ADD COLUMN password TEXT NOT NULL DEFAULT '';",
                            error);
}

// Collects all rows before loading terms, then runs one more query per lead. A failure at any
// point returns an empty list with error set, never a partial one, so callers must look at error
// to tell failure from no match.
std::vector<Lead> LeadStore::ReadLeads(Statement& st, std::string& error) {
    std::vector<Lead> leads;
    while (st.Step()) leads.push_back(ReadRow(st));
    if (!st.Ok()) {
        error = st.Error();
        return {};
    }
    for (Lead& lead : leads) {
        if (!LoadTerms(lead, error)) return {};
    }
    return leads;
}

// The NOCASE comparison matches the collation of the leads_by_email index. The newest lead, by id,
// comes first.
std::vector<Lead> LeadStore::FindByEmail(const std::string& email, std::string& error) {
    auto lock = db_.Lock();
    Statement st(db_, (std::string("SELECT ") + kColumns +
                       " FROM leads WHERE email = ?1 COLLATE NOCASE AND status = 'publish' ORDER BY id DESC").c_str());
    st.Bind(1, email);
    return ReadLeads(st, error);
}

std::vector<Lead> LeadStore::All(std::string& error) {
    auto lock = db_.Lock();
    Statement st(db_, (std::string("SELECT ") + kColumns + " FROM leads WHERE status = 'publish' ORDER BY id DESC").c_str());
    return ReadLeads(st, error);
}

// Unlike the two lists, this returns a lead of any status, drafts included. When the terms cannot
// be loaded the lead stays absent and error is set, so a lead without its terms is never handed
// out.
LeadResult LeadStore::Find(std::int64_t id) {
    auto lock = db_.Lock();
    LeadResult result;
    Statement st(db_, (std::string("SELECT ") + kColumns + " FROM leads WHERE id = ?1").c_str());
    st.Bind(1, id);
    if (st.Step()) {
        Lead lead = ReadRow(st);
        if (LoadTerms(lead, result.error)) result.lead = std::move(lead);
    } else if (!st.Ok()) {
        result.error = st.Error();
    }
    return result;
}

bool LeadStore::LoadTerms(Lead& lead, std::string& error) {
    Statement st(db_, "SELECT term_id FROM lead_viagens WHERE lead_id = ?1 ORDER BY position");
    st.Bind(1, lead.id);
    // Starts from an empty list so that a Lead passed in twice does not collect its terms twice.
    lead.viagens.clear();
    while (st.Step()) lead.viagens.push_back(st.Int(0));
    if (!st.Ok()) error = st.Error();
    return st.Ok();
}

// Replaces the whole list, so an empty one removes every term. Callers run it inside their
// transaction; otherwise a failed insert would leave the old list deleted and the new one
// incomplete.
bool LeadStore::WriteTerms(std::int64_t leadId, const std::vector<std::int64_t>& terms, std::string& error) {
    Statement clear(db_, "DELETE FROM lead_viagens WHERE lead_id = ?1");
    clear.Bind(1, leadId);
    if (!clear.Run()) {
        error = clear.Error();
        return false;
    }
    for (std::size_t i = 0; i < terms.size(); ++i) {
        Statement insert(db_, "INSERT INTO lead_viagens (lead_id, position, term_id) VALUES (?1, ?2, ?3)");
        insert.Bind(1, leadId);
        // The index is the stored position, which LoadTerms sorts by. As the key is lead and
        // position, the same term may appear twice in one list.
        insert.Bind(2, static_cast<std::int64_t>(i));
        insert.Bind(3, terms[i]);
        if (!insert.Run()) {
            error = insert.Error();
            return false;
        }
    }
    return true;
}

// Tries the plain slug, then adds numbers from 2: "ana", "ana-2", "ana-3". A title that leaves no
// slug characters, such as "!!!", uses the lead's id as its base. Slugs of every status count as
// taken, but the lead's own row does not. On a database error the result is empty and error is
// set.
std::string LeadStore::UniqueSlug(const std::string& title, std::int64_t leadId, std::string& error) {
    const std::string base = SlugOf(title).empty() ? std::to_string(leadId) : SlugOf(title);
    std::string candidate = base;
    for (int n = 2;; ++n) {
        Statement st(db_, "SELECT 1 FROM leads WHERE slug = ?1 AND id <> ?2");
        st.Bind(1, candidate);
        st.Bind(2, leadId);
        const bool taken = st.Step();
        if (!st.Ok()) {
            error = st.Error();
            return {};
        }
        if (!taken) return candidate;
        candidate = base + "-" + std::to_string(n);
    }
}

LeadResult LeadStore::Create(const LeadFields& fields, std::int64_t now) {
    LeadResult result;
    auto lock = db_.Lock();
    // IMMEDIATE takes SQLite's write lock at the start, so the slug check and the writes after it
    // cannot be split by another connection's write.
    if (!db_.ExecuteFixed("BEGIN IMMEDIATE", result.error)) return result;
    std::string ignored;
    // Takes the error by value and keeps any rollback message in ignored, so the caller sees the
    // first failure.
    auto fail = [&](std::string error) {
        db_.ExecuteFixed("ROLLBACK", ignored);
        result.error = std::move(error);
        return result;
    };
    const std::string title = fields.title.value_or("");
    Statement insert(db_,
                     "INSERT INTO leads (title, email, receber_novidades, status, slug, created_gmt, modified_gmt,"
                     " interest, has_fields, password) VALUES (?1, ?2, ?3, ?4, '', ?5, ?5, ?6, ?7, ?8)");
    insert.Bind(1, title);
    insert.Bind(2, fields.email.value_or(""));
    insert.Bind(3, static_cast<std::int64_t>(fields.receberNovidades.value_or(false) ? 1 : 0));
    // A lead sent without a status is a draft, and so stays out of FindByEmail and All until it is
    // published.
    insert.Bind(4, fields.status.value_or("draft"));
    insert.Bind(5, now);
    insert.Bind(6, JoinIds(fields.interest.value_or(std::vector<std::int64_t>{})));
    // Tests whether a field was sent, not its value: an empty e-mail or a false receberNovidades
    // still sets has_fields.
    insert.Bind(7, static_cast<std::int64_t>(fields.email || fields.receberNovidades || fields.interest ? 1 : 0));
    insert.Bind(8, fields.password.value_or(""));
    if (!insert.Run()) return fail(insert.Error());
    const std::int64_t id = db_.LastInsertId();

    std::string error;
    // The row goes in with an empty slug first, because the slug may need the id that the insert
    // assigns.
    const std::string slug = UniqueSlug(title, id, error);
    if (!error.empty()) return fail(error);
    Statement setSlug(db_, "UPDATE leads SET slug = ?1 WHERE id = ?2");
    setSlug.Bind(1, slug);
    setSlug.Bind(2, id);
    if (!setSlug.Run()) return fail(setSlug.Error());
    if (fields.viagens && !WriteTerms(id, *fields.viagens, error)) return fail(error);
    if (!db_.ExecuteFixed("COMMIT", error)) return fail(error);
    // Find takes the lock itself, so it must be released here first.
    lock.unlock();
    return Find(id);
}

// Changes only the fields that were sent, though modified_gmt moves on every call. The slug is
// left as it is even when the title changes, so it keeps its first form.
LeadResult LeadStore::Update(std::int64_t id, const LeadFields& fields, std::int64_t now) {
    LeadResult result;
    auto lock = db_.Lock();
    if (!db_.ExecuteFixed("BEGIN IMMEDIATE", result.error)) return result;
    std::string ignored;
    auto fail = [&](std::string error) {
        db_.ExecuteFixed("ROLLBACK", ignored);
        result.error = std::move(error);
        return result;
    };
    {
        // An UPDATE that matches no row succeeds in SQLite, so a missing lead has to be detected
        // beforehand.
        Statement exists(db_, "SELECT 1 FROM leads WHERE id = ?1");
        exists.Bind(1, id);
        const bool found = exists.Step();
        if (!exists.Ok()) return fail(exists.Error());
        if (!found) {
            db_.ExecuteFixed("ROLLBACK", ignored);
            return result;  // not found: no lead, no error
        }
    }
    // COALESCE keeps a column whose field was not sent (bound as NULL).
    Statement update(db_,
                     "UPDATE leads SET title = COALESCE(?1, title), email = COALESCE(?2, email),"
                     " receber_novidades = COALESCE(?3, receber_novidades), status = COALESCE(?4, status),"
                     " modified_gmt = ?5, interest = COALESCE(?7, interest), has_fields = MAX(has_fields, ?8),"
                     " password = COALESCE(?9, password) WHERE id = ?6");
    // Parameters left unbound are NULL in SQLite, which is what COALESCE relies on. An empty
    // string is not NULL, so sending one clears the column.
    if (fields.title) update.Bind(1, *fields.title);
    if (fields.email) update.Bind(2, *fields.email);
    if (fields.receberNovidades) update.Bind(3, static_cast<std::int64_t>(*fields.receberNovidades ? 1 : 0));
    if (fields.status) update.Bind(4, *fields.status);
    update.Bind(5, now);
    update.Bind(6, id);
    if (fields.interest) update.Bind(7, JoinIds(*fields.interest));
    // Bound every time, because SQLite's two-argument MAX gives NULL if either side is NULL. MAX
    // also keeps a stored 1 when this write sends no custom field.
    update.Bind(8, static_cast<std::int64_t>(fields.email || fields.receberNovidades || fields.interest ? 1 : 0));
    if (fields.password) update.Bind(9, *fields.password);
    if (!update.Run()) return fail(update.Error());
    if (fields.viagens) {
        std::string error;
        if (!WriteTerms(id, *fields.viagens, error)) return fail(error);
    }
    if (!db_.ExecuteFixed("COMMIT", result.error)) return fail(result.error);
    lock.unlock();
    return Find(id);
}

std::map<std::int64_t, std::int64_t> LeadStore::CountsByTerm(std::string& error) {
    auto lock = db_.Lock();
    std::map<std::int64_t, std::int64_t> counts;
    // DISTINCT counts a lead once even if its list repeats the term. Leads of every status are
    // counted, and a term that no lead holds has no entry in the map.
    Statement st(db_, "SELECT term_id, COUNT(DISTINCT lead_id) FROM lead_viagens GROUP BY term_id");
    while (st.Step()) counts[st.Int(0)] = st.Int(1);
    if (!st.Ok()) error = st.Error();
    return counts;
}

}  // namespace contentserver
