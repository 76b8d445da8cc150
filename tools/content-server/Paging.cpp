/*
 * Turns the paging parameters into a slice of a collection and the headers that describe it. Read
 * must come first, as it enforces the ranges the arithmetic relies on; Check, Slice and AddHeaders
 * then need the same total to agree with each other.
 */
#include "Paging.h"

#include "RequestParams.h"

#include <algorithm>

namespace contentserver {
namespace {

// Rounds up: 21 items at 10 per page give (21 + 9) / 10 = 3, and no items give 0. perPage must not
// be 0.
std::int64_t PageCount(const PageRequest& page, std::size_t total) {
    return (static_cast<std::int64_t>(total) + page.perPage - 1) / page.perPage;
}

}  // namespace

std::optional<Reply> Paging::Read(const httplib::Params& query, PageRequest& out) {
    // Gathers both errors so that one reply names every bad parameter. An absent parameter leaves
    // its default in out.
    std::vector<std::pair<std::string, std::string>> bad;
    if (const auto text = RequestParams::Value(query, "per_page")) {
        const auto value = RequestParams::Integer(*text, 1, 100);
        if (value) out.perPage = *value;
        else bad.emplace_back("per_page", "per_page must be between 1 (inclusive) and 100 (inclusive)");
    }
    if (const auto text = RequestParams::Value(query, "page")) {
        const auto value = RequestParams::Integer(*text, 1, 1000000);
        if (value) out.page = *value;
        else bad.emplace_back("page", "page must be greater than or equal to 1");
    }
    if (bad.empty()) return std::nullopt;
    return Reply::WpInvalidParams(bad);
}

std::optional<Reply> Paging::Check(const PageRequest& page, std::size_t total) {
    // Page 1 is accepted even for an empty collection, whose page count is 0.
    if (page.page == 1 || page.page <= PageCount(page, total)) return std::nullopt;
    return Reply::WpError(400, "rest_post_invalid_page_number",
                          "The page number requested is larger than the number of pages available.");
}

std::pair<std::size_t, std::size_t> Paging::Slice(const PageRequest& page, std::size_t total) {
    // With 25 items, page 3 of 10 starts at 20 and holds min(5, 10) = 5. A page past the end gives
    // first = total and a count of 0.
    const std::size_t first = std::min<std::size_t>(total, static_cast<std::size_t>((page.page - 1) * page.perPage));
    return {first, std::min<std::size_t>(total - first, static_cast<std::size_t>(page.perPage))};
}

void Paging::AddHeaders(Reply& reply, const PageRequest& page, std::size_t total, const std::string& collectionUrl) {
    const std::int64_t pages = PageCount(page, total);
    reply.headers.emplace_back("X-WP-Total", std::to_string(total));
    reply.headers.emplace_back("X-WP-TotalPages", std::to_string(pages));
    // Adds its own "?", so collectionUrl must come without a query.
    auto pageUrl = [&](std::int64_t n) {
        return "<" + collectionUrl + "?per_page=" + std::to_string(page.perPage) + "&page=" + std::to_string(n) + ">";
    };
    std::string link;
    if (page.page > 1 && page.page - 1 <= pages) link = pageUrl(page.page - 1) + "; rel=\"prev\"";
    if (page.page < pages) link += (link.empty() ? "" : ", ") + pageUrl(page.page + 1) + "; rel=\"next\"";
    if (!link.empty()) reply.headers.emplace_back("Link", link);
}

}  // namespace contentserver
