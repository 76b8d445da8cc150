#pragma once
// ContactStore contacts(db);
// contacts.Save({"Ana", "ana@exemplo.com.br", "Quero ir a Maldivas"}, WallClock::Now(), error);
//
// Messages sent through the contact form, kept for the agency to read.
#include "Database.h"

#include <cstdint>
#include <string>

namespace contentserver {

struct ContactMessage {
    std::string name;
    std::string email;
    std::string msg;
};

class ContactStore {
public:
    explicit ContactStore(Database& db) : db_(db) {}

    bool CreateSchema(std::string& error);
    bool Save(const ContactMessage& message, std::int64_t now, std::string& error);

private:
    Database& db_;
};

}  // namespace contentserver
