#pragma once
// LegacyApi legacy(accounts, demo);
// legacy.Register(server);  // /legacy/auth/register, /legacy/auth/login, /legacy/trip
//
// The older account API: sign-up (with or without a password), login, and the trip list.
#include "DemoContent.h"
#include "LegacyAccountStore.h"
#include "Router.h"

namespace contentserver {

class LegacyApi {
public:
    LegacyApi(LegacyAccountStore& accounts, const DemoContent& demo) : accounts_(accounts), demo_(demo) {}
    void Register(Router& router);

private:
    Reply SignUp(const httplib::Request& req) const;
    Reply Login(const httplib::Request& req) const;

    LegacyAccountStore& accounts_;
    const DemoContent& demo_;
};

}  // namespace contentserver
