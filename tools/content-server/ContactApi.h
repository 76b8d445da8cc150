#pragma once
// ContactApi contact(store);
// contact.Register(server);  // POST /apiv2/?contato with name, email, msg
//
// The agency's contact endpoint: it answers exactly "enviado" once the message is stored.
#include "ContactStore.h"
#include "Router.h"

namespace contentserver {

class ContactApi {
public:
    explicit ContactApi(ContactStore& store) : store_(store) {}
    void Register(Router& router);

private:
    Reply Contact(const httplib::Request& req) const;

    ContactStore& store_;
};

}  // namespace contentserver
