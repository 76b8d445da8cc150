#pragma once
// PageRequest page;
// if (auto bad = Paging::Read(query, page)) return *bad;
// auto [first, count] = Paging::Slice(page, items.size());
//
// The blog's collection paging: per_page (1 to 100, default 10) and page (from 1), with
// the totals in X-WP-Total and X-WP-TotalPages and the neighbours in a Link header.
#include "Reply.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <httplib.h>

namespace contentserver {

struct PageRequest {
    std::int64_t perPage = 10;
    std::int64_t page = 1;
};

class Paging {
public:
    // The 400 answer when per_page or page is not a valid number.
    static std::optional<Reply> Read(const httplib::Params& query, PageRequest& out);
    // The 400 answer when the page lies past the last one.
    static std::optional<Reply> Check(const PageRequest& page, std::size_t total);
    // First index and count of the page's items.
    static std::pair<std::size_t, std::size_t> Slice(const PageRequest& page, std::size_t total);
    static void AddHeaders(Reply& reply, const PageRequest& page, std::size_t total, const std::string& collectionUrl);
};

}  // namespace contentserver
