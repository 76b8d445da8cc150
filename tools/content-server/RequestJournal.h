#pragma once
// RequestJournal journal;
// journal.Record(req);              // in Dispatch, for every request, when --faults is on
// boost::json::array seen = journal.Entries();   // GET /__requests
//
// What clients sent, for tests that check a form's exact fields or count round trips: the
// method, the path, and the query arguments and URL-encoded form fields in the order they
// came. Headers are not kept (they carry the bearer token), and the values of fields that
// name a secret ("password", "token", "access_token") read "[redacted]". The last
// kKept requests are kept. Safe from the server's worker threads.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <httplib.h>

namespace contentserver {

class RequestJournal {
public:
    static constexpr std::size_t kKept = 1000;

    void Record(const httplib::Request& req);
    // Oldest first: {"method", "path", "query": [[name, value]...], "form": [[name, value]...]}.
    boost::json::array Entries() const;
    std::size_t Clear();

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // "a=1&b=x%20y" as decoded pairs in order; secrets redacted.
    static Pairs ReadPairs(const std::string& text);

private:
    struct Entry {
        std::string method, path;
        Pairs query, form;
    };
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
};

}  // namespace contentserver
