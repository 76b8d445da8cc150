#pragma once
// void OnPosts(net::RequestResult result) {
//     if (result.success) Read(result.Text()); else engine::Log::Error(result.Text());
// }
//
// The outcome of one web request. `data` holds the body text, the saved file's path or the
// error text (all as text), or the decoded texture of a successful picture request.
#include <string>
#include <variant>

#include "engine/Texture.h"

namespace net {

struct RequestResult {
    bool success = false;
    std::variant<std::string, engine::Texture> data;

    // The text in `data`; empty when it holds a texture.
    const std::string& Text() const {
        static const std::string none;
        const auto* text = std::get_if<std::string>(&data);
        return text ? *text : none;
    }
    const engine::Texture* Texture() const { return std::get_if<engine::Texture>(&data); }
};

}  // namespace net
