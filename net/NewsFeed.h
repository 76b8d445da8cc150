#pragma once
// auto items = net::MergeNews(std::move(blog), std::move(photos));   // latest first
//
// The merged news feed that WebAPI::GetINews hands over: every blog post in the order
// received, then every photo post, sorted by date, latest first. Dates are compared as
// wall-clock values, whatever zone each stands for (news/INews.h); equal dates keep no
// particular order.
#include <memory>
#include <vector>

#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"

namespace net {

std::vector<std::shared_ptr<INews>> MergeNews(BlogData blog, InstagramData photos);

}  // namespace net
