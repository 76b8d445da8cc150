#pragma once
// struct Point { int32_t x = 0; std::string name; };
// BOOST_DESCRIBE_STRUCT(Point, (), (x, name))
// Point p; if (net::FromJson(R"({"x":1})", p)) ...;  auto text = net::ToJson(p);
//
// One reader and one writer for every described record. Reading: keys a record does not
// declare are ignored, a missing key (or null) keeps the field's default. Servers differ in
// how they spell a value, so a field of another but convertible shape is converted rather
// than failing the whole answer: a whole number from decimal text ("12"), a text from a
// whole number, a flag from 0/1 or "1"/"0"/"true"/"false"/"", and an empty custom field
// (false, "" or [] where a record, list, number or text belongs) reads as empty. What
// cannot be converted (an integer outside 32 bits, a fraction, "12a", an object for a
// number) fails the whole read and leaves the target unchanged. Writing follows
// declaration order. Two customisation points, found by argument lookup:
//   std::string_view JsonKey(const T*, std::string_view field)  // a key other than the name
//   bool JsonWrites(const T*, std::string_view field)           // false: read only
// Boost.JSON refuses invalid UTF-8 when parsing; the writer refuses it too, so no invalid
// text reaches stored settings.
#include <boost/describe.hpp>
#include <boost/json.hpp>
#include <boost/mp11.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Result.h"
#include "engine/Utf16.h"

namespace net {

namespace json_detail {

template <class T>
std::string_view JsonKey(const T*, std::string_view field) { return field; }
template <class T>
bool JsonWrites(const T*, std::string_view) { return true; }

template <class T> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class E> struct IsOptional<std::optional<E>> : std::true_type {};

template <class T>
bool Read(const boost::json::value& v, T& out, std::string& error, std::string_view where);

template <class T>
std::string_view KeyOf(std::string_view field) {
    using json_detail::JsonKey;
    return JsonKey(static_cast<const T*>(nullptr), field);
}
template <class T>
bool WritesField(std::string_view field) {
    using json_detail::JsonWrites;
    return JsonWrites(static_cast<const T*>(nullptr), field);
}

// A 32-bit number written as decimal text, as some services send times and ids.
inline bool ReadNumberText(const boost::json::value& v, int32_t& out) {
    if (!v.is_string()) return false;
    const auto& s = v.get_string();
    if (s.empty() || s.size() > 11) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    if (s[0] == '-') value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
    out = int32_t(value);
    return true;
}

// What custom-field layers send for a field that holds nothing.
inline bool IsEmptyField(const boost::json::value& v) {
    return (v.is_bool() && !v.get_bool()) || (v.is_string() && v.get_string().empty()) ||
           (v.is_array() && v.get_array().empty());
}

template <class T>
bool Read(const boost::json::value& v, T& out, std::string& error, std::string_view where) {
    auto fail = [&](const char* expected) {
        error = std::string(where.empty() ? "the top level" : where) + " must be " + expected;
        return false;
    };
    if constexpr (std::is_same_v<T, bool>) {
        if (v.is_bool()) out = v.get_bool();
        else if (v.is_int64() && (v.get_int64() == 0 || v.get_int64() == 1)) out = v.get_int64() == 1;
        else if (v.is_string() && (v.get_string() == "1" || v.get_string() == "true")) out = true;
        else if (v.is_string() && (v.get_string() == "0" || v.get_string() == "false" || v.get_string().empty())) out = false;
        else return fail("true or false");
        return true;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        if (v.is_int64() && v.get_int64() >= lo && v.get_int64() <= hi) out = int32_t(v.get_int64());
        else if (v.is_uint64() && v.get_uint64() <= uint64_t(hi)) out = int32_t(v.get_uint64());
        else if (v.is_string() && !v.get_string().empty()) return ReadNumberText(v, out) || fail("a whole number of 32 bits");
        else if (IsEmptyField(v)) out = 0;
        else return fail("a whole number of 32 bits");
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) out.assign(v.get_string().data(), v.get_string().size());
        else if (v.is_int64()) out = std::to_string(v.get_int64());
        else if (v.is_uint64()) out = std::to_string(v.get_uint64());
        else if (IsEmptyField(v)) out.clear();
        else return fail("a text");
        return true;
    } else if constexpr (IsOptional<T>::value) {
        typename T::value_type value{};
        if (!Read(v, value, error, where)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) {
            if (!IsEmptyField(v)) return fail("a list");
            out.clear();
            return true;
        }
        const auto& array = v.get_array();
        out.clear();
        out.reserve(array.size());
        for (const auto& element : array) {
            out.emplace_back();
            if (!Read(element, out.back(), error, where)) return false;
        }
        return true;
    } else {
        static_assert(boost::describe::has_describe_members<T>::value, "describe the record");
        if (!v.is_object()) {
            if (!IsEmptyField(v)) return fail("an object");
            out = T{};
            return true;
        }
        const auto& object = v.get_object();
        bool ok = true;
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>([&](auto member) {
            if (!ok) return;
            const std::string_view key = KeyOf<T>(member.name);
            const auto* value = object.if_contains(key);
            if (!value || value->is_null()) return;
            ok = Read(*value, out.*member.pointer, error, key);
        });
        return ok;
    }
}

template <class T>
bool Write(const T& in, boost::json::value& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t>) {
        v = in;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!engine::IsValidUtf8(in)) return false;
        v = boost::json::string(in);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (!in) {
            v = nullptr;
            return true;
        }
        return Write(*in, v);
    } else if constexpr (IsVector<T>::value) {
        boost::json::array array;
        array.reserve(in.size());
        for (const auto& element : in) {
            if (!Write(element, array.emplace_back(nullptr))) return false;
        }
        v = std::move(array);
        return true;
    } else {
        boost::json::object object;
        bool ok = true;
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>([&](auto member) {
            if (!ok || !WritesField<T>(member.name)) return;
            ok = Write(in.*member.pointer, object[KeyOf<T>(member.name)]);
        });
        v = std::move(object);
        return ok;
    }
}

}  // namespace json_detail

// Reads `text` into `out`; on failure `out` is unchanged and the result says why.
template <class T>
engine::Result<> FromJson(std::string_view text, T& out) {
    boost::system::error_code ec;
    // The parsed tree lives only for this read; a monotonic buffer saves its allocations.
    unsigned char buffer[4096];
    boost::json::monotonic_resource memory(buffer, sizeof buffer);
    boost::json::value root = boost::json::parse(text, ec, &memory);
    std::string why;
    if (ec) {
        why = "the answer is not valid JSON: " + ec.message();
    } else {
        T value{};
        if (json_detail::Read(root, value, why, {})) {
            out = std::move(value);
            return engine::Result<>::Ok();
        }
    }
    return engine::Failure(why);
}

// The record as JSON text; empty when a text in it is not valid UTF-8.
template <class T>
std::optional<std::string> ToJson(const T& in) {
    boost::json::value v;
    if (!json_detail::Write(in, v)) return std::nullopt;
    return boost::json::serialize(v);
}

// Top-level arrays carried in an object with the one key "array".
struct JsonHelper {
    template <class T>
    static std::optional<std::string> arrayToJson(const std::vector<T>& array) {
        boost::json::value list;
        if (!json_detail::Write(array, list)) return std::nullopt;
        return boost::json::serialize(boost::json::object{{"array", std::move(list)}});
    }
    template <class T>
    static std::optional<std::vector<T>> getJsonArray(std::string_view text) {
        boost::system::error_code ec;
        boost::json::value root = boost::json::parse(text, ec);
        if (ec || !root.is_object()) return std::nullopt;
        const auto* list = root.get_object().if_contains("array");
        std::vector<T> out;
        std::string error;
        if (!list || !json_detail::Read(*list, out, error, "array")) return std::nullopt;
        return out;
    }
};

}  // namespace net
