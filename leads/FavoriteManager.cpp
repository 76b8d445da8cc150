/*
 * Keeps the favourites list in step with the user's lead record. Loading and saving both ask for
 * credentials, then look the lead up by e-mail, and their callbacks hold only a handle, so they
 * stop quietly once the component is gone. Each change edits the local list first and then goes to
 * UpdateFavorites, which runs one write at a time; SaveEnded closes a write and decides whether
 * another is needed. The e-mail is read again from the settings before each decision, because a
 * registration may have changed it.
 */
#include "leads/FavoriteManager.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "leads/LeadLookup.h"
#include "leads/MenuSubscribe.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/WebAPI.h"
#include "shell/MenuManagment.h"
#include "shell/SettingsKeys.h"

void FavoriteManager::ReadEmail() { email = engine::Settings::Current().ReadText(SettingsKeys::kUserEmail); }

void FavoriteManager::OpenRegistration() {
    if (MenuManagment* manager = MenuManagment::instance.Get()) manager->OpenSubscribe();
}

// Pairs the two authored lists by position and tolerates a shorter `tripIds`: with trips A, B, C
// and ids 10, 20, trip B gives 20 and trip C gives none.
std::optional<int32_t> FavoriteManager::ServerId(const std::shared_ptr<Trip>& trip) const {
    const auto at = std::find(trips.begin(), trips.end(), trip);
    if (!trip || at == trips.end()) return std::nullopt;
    const size_t index = static_cast<size_t>(at - trips.begin());
    if (index >= tripIds.size()) return std::nullopt;
    return tripIds[index];
}

std::shared_ptr<Trip> FavoriteManager::TripOf(int32_t id) const {
    const auto at = std::find(tripIds.begin(), tripIds.end(), id);
    const size_t index = static_cast<size_t>(at - tripIds.begin());
    // An id found past the end of `trips` gives null as well, so the lists may differ in length
    // either way.
    return at == tripIds.end() || index >= trips.size() ? nullptr : trips[index];
}

void FavoriteManager::LoadFromBackend() {
    ReadEmail();
    engine::Log::Info("EMAIL USuARIO: " + email);
    // Without a well-formed address there is no lead to look for, so the list stays as it is and a
    // waiting trip keeps its key.
    if (email.empty() || !MenuSubscribe::IsEmail(email)) return;
    engine::Handle<FavoriteManager> self = this;
    const std::string mail = email;
    BlogAPI::Credentials::GetCredentials([self, mail](const BlogAPI::Credentials& credentials) {
        if (!self) return;
        LeadLookup::Find(credentials, mail, [self](const LeadLookup& found) {
            FavoriteManager* manager = self.Get();
            if (manager == nullptr || found.failed || !found.lead) return;
            const auto& loaded = found.lead->viagens;
            // Appending keeps a favourite that was added while the lookup was under way.
            manager->FavoritesIDs.insert(manager->FavoritesIDs.end(), loaded.begin(), loaded.end());
            auto& settings = engine::Settings::Current();
            if (settings.Contains(SettingsKeys::kToFavorite)) {
                const int32_t waiting = settings.ReadInt(SettingsKeys::kToFavorite);
                // Runs after the loaded ids are in: the write it starts replaces the server's
                // whole list, so adding the waiting trip first could store that trip alone.
                manager->AddFavorite(waiting);
                settings.Erase(SettingsKeys::kToFavorite);
            }
        });
    });
}

void FavoriteManager::SaveFavorites(const std::shared_ptr<Trip>& trip) {
    ReadEmail();
    if (const auto id = ServerId(trip)) AddFavorite(*id);
}

void FavoriteManager::AddFavorite(int32_t id) {
    // The id enters the list even when no e-mail is stored; that case opens the registration
    // instead of writing.
    FavoritesIDs.push_back(id);
    if (email.empty()) OpenRegistration();
    else UpdateFavorites();
}

void FavoriteManager::RemoveFavorites(const std::shared_ptr<Trip>& trip) {
    ReadEmail();
    if (const auto id = ServerId(trip)) {
        const auto at = std::find(FavoritesIDs.begin(), FavoritesIDs.end(), *id);
        // Erases a single entry: removing 5 from 5, 8, 5 leaves 8, 5.
        if (at != FavoritesIDs.end()) FavoritesIDs.erase(at);
    }
    if (email.empty()) OpenRegistration();
    else UpdateFavorites();
}

void FavoriteManager::UpdateFavorites() {
    ReadEmail();
    if (email.empty()) return;
    if (saving_) {
        // The write under way may already have taken its copy of the list, so the change is only
        // flagged here and SaveEnded compares the lists later.
        changedWhileSaving_ = true;
        return;
    }
    // From here each outcome that still finds the manager must reach SaveEnded; a path that
    // skipped it would leave the flag set and block every later write.
    saving_ = true;
    changedWhileSaving_ = false;
    written_.clear();
    engine::Handle<FavoriteManager> self = this;
    const std::string mail = email;
    auto tokenFailed = [self](const std::string&) {
        if (FavoriteManager* manager = self.Get()) manager->SaveEnded(false);
    };
    BlogAPI::Credentials::GetCredentials(
        [self, mail](const BlogAPI::Credentials& credentials) {
            if (!self) return;
            LeadLookup::Find(credentials, mail, [self, credentials](const LeadLookup& found) {
                FavoriteManager* manager = self.Get();
                if (manager == nullptr) return;
                if (found.failed) return manager->SaveEnded(false);
                if (!found.lead) {
                    engine::Log::Error("The favourites were not saved: the user has no lead record");
                    return manager->SaveEnded(false);
                }
                net::WebAPI* api = net::WebAPI::Instance();
                if (api == nullptr) return manager->SaveEnded(false);
                // The list as it is when the lookup answers.
                manager->written_ = manager->FavoritesIDs;
                api->RequestJsonPOST(
                    net::Config::Current().contentOrigin + "/wp-json/wp/v2/leeds/" + std::to_string(found.lead->id),
                    credentials.BearerHeader(), {{"viagens", net::JoinTripIds(manager->written_)}},
                    [self](net::RequestResult result) {
                        if (result.success) engine::Log::Info("Favorite saved");
                        else engine::Log::Error(result.Text());
                        if (FavoriteManager* manager = self.Get()) manager->SaveEnded(result.success);
                    });
            });
        },
        tokenFailed);
}

void FavoriteManager::SaveEnded(bool wrote) {
    // Cleared before the follow-up, since UpdateFavorites returns at once while a write is marked
    // as running.
    saving_ = false;
    // A failed write with no change during it is not repeated; the next change sends the whole
    // list again.
    if (!std::exchange(changedWhileSaving_, false)) return;
    // Changes during a write that stored the list as it is now need no second write; after
    // a failed one the server still holds its older list.
    if (wrote && written_ == FavoritesIDs) return;
    // Example: 4 is being written when 9 is added, so 4 differs from 4, 9 and a second write goes
    // out; if 9 is removed again before the end, the lists match and none does.
    UpdateFavorites();
}
