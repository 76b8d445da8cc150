/*
 * Keeps contact messages in one SQLite table. Both methods hold the database lock for their whole
 * run, and the table must exist before a message can be saved.
 */
#include "ContactStore.h"

namespace contentserver {

bool ContactStore::CreateSchema(std::string& error) {
    auto lock = db_.Lock();
    return db_.ExecuteFixed(
        "CREATE TABLE IF NOT EXISTS contact_messages ("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  name TEXT NOT NULL,"
        "  email TEXT NOT NULL,"
        "  msg TEXT NOT NULL,"
        "  received_gmt INTEGER NOT NULL);",
        error);
}

bool ContactStore::Save(const ContactMessage& message, std::int64_t now, std::string& error) {
    auto lock = db_.Lock();
    Statement st(db_, "INSERT INTO contact_messages (name, email, msg, received_gmt) VALUES (?1, ?2, ?3, ?4)");
    st.Bind(1, message.name);
    st.Bind(2, message.email);
    st.Bind(3, message.msg);
    st.Bind(4, now);
    // Run also refuses a statement that is no longer Ok, so this one check covers prepare, bind
    // and step.
    if (!st.Run()) {
        error = st.Error();
        return false;
    }
    return true;
}

}  // namespace contentserver
