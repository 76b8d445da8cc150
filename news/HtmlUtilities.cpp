#include "news/HtmlUtilities.h"

#include <gumbo.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <cctype>

#include "engine/Utf16.h"
#include "news/HtmlEntities.h"

namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDoctype(std::string_view s) {
    constexpr std::string_view kDoctype = "!doctype";
    if (s.size() < kDoctype.size()) return false;
    for (size_t i = 0; i < kDoctype.size(); ++i)
        if (char(std::tolower(static_cast<unsigned char>(s[i]))) != kDoctype[i]) return false;
    return true;
}

// Where a tag that starts at `at` (just after "<" or "</" and its first letter) ends: past
// its ">", stepping over quoted attribute values, or the end of the text.
size_t TagEnd(std::string_view s, size_t at) {
    while (at < s.size()) {
        const char c = s[at++];
        if (c == '>') return at;
        if (c != '=') continue;
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r' || s[at] == '\f')) ++at;
        if (at < s.size() && (s[at] == '"' || s[at] == '\'')) {
            const size_t close = s.find(s[at], at + 1);
            at = close == std::string_view::npos ? s.size() : close + 1;
        }
    }
    return s.size();
}

// Gumbo keeps a text node's source as one span from its first character to the token that
// ended it. A tag the tree builder ignores (a stray end tag, a second <html>, a DOCTYPE in
// the body) ends no text, so it lies inside that span although it is no text; these are cut
// out here. Comments and processing instructions become nodes of their own and never do.
std::string_view WithoutIgnoredTags(std::string_view source, std::string& scratch) {
    if (source.find('<') == std::string_view::npos) return source;
    scratch.clear();
    size_t copied = 0;
    for (size_t lt = source.find('<'); lt != std::string_view::npos; lt = source.find('<', lt)) {
        size_t end = lt + 1;
        const std::string_view rest = source.substr(lt + 1);
        if (!rest.empty() && IsAsciiAlpha(rest[0])) end = TagEnd(source, lt + 2);
        else if (rest.size() >= 2 && rest[0] == '/' && IsAsciiAlpha(rest[1])) end = TagEnd(source, lt + 3);
        else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '>') end = lt + 3;
        else if (IsDoctype(rest)) end = TagEnd(source, lt + 2);
        else {
            ++lt;  // a "<" that starts no tag is text
            continue;
        }
        scratch.append(source.substr(copied, lt - copied));
        copied = lt = end;
    }
    scratch.append(source.substr(copied));
    return scratch;
}

// Elements whose text the tokenizer reads as it stands, tags included.
bool HoldsLiteralText(const GumboNode* element) {
    if (element == nullptr || element->type != GUMBO_NODE_ELEMENT) return false;
    switch (element->v.element.tag) {
        case GUMBO_TAG_TITLE: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT:
            return true;
        default:
            return false;
    }
}

bool IsElementNamed(const GumboNode* node, GumboTag tag) {
    return node != nullptr && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
           node->v.element.tag == tag;
}

// True when nothing but white space (Unicode's White_Space) is in the text.
bool IsBlank(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) return false;
    }
    return true;
}

void ConvertText(const GumboNode* node, std::string& outText) {
    const GumboNode* parent = node->parent;
    if (IsElementNamed(parent, GUMBO_TAG_SCRIPT) || IsElementNamed(parent, GUMBO_TAG_STYLE)) return;
    // A parser that keeps an unmatched end tag (such as </form>) as a text node needs to skip
    // it here. Gumbo never makes such a node: it drops the tag, and WithoutIgnoredTags takes
    // it out of the source of the text around it.
    if (node->type == GUMBO_NODE_CDATA) {
        // CDATA (inside SVG or MathML) has no references; gumbo's text is the section's content.
        const std::string_view text = node->v.text.text;
        if (!IsBlank(text)) outText.append(text);
        return;
    }
    const GumboStringPiece& original = node->v.text.original_text;
    std::string_view source(original.data, original.length);
    std::string scratch;
    if (!HoldsLiteralText(parent)) source = WithoutIgnoredTags(source, scratch);
    if (IsBlank(source)) return;
    HtmlEntities::DecodeTo(source, outText);
}

}  // namespace

std::string HtmlUtilities::ConvertToPlainText(std::string_view html) {
    std::string out;
    if (html.empty()) return out;
    GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (parsed == nullptr) return out;
    ConvertTo(parsed->document, out);
    gumbo_destroy_output(&kGumboDefaultOptions, parsed);
    return out;
}

void HtmlUtilities::ConvertTo(const GumboInternalNode* node, std::string& outText) {
    if (node == nullptr) return;
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            ConvertContentTo(node, outText);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            if (node->v.element.tag == GUMBO_TAG_P || node->v.element.tag == GUMBO_TAG_BR) outText += "\r\n";
            if (node->v.element.children.length > 0) ConvertContentTo(node, outText);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            ConvertText(node, outText);
            break;
        default:  // comments
            break;
    }
}

void HtmlUtilities::ConvertContentTo(const GumboInternalNode* node, std::string& outText) {
    if (node == nullptr) return;
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) children = &node->v.document.children;
    else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) children = &node->v.element.children;
    if (children == nullptr) return;
    for (unsigned i = 0; i < children->length; ++i) ConvertTo(static_cast<const GumboNode*>(children->data[i]), outText);
}

int32_t HtmlUtilities::CountWords(std::string_view plainText) {
    if (plainText.empty()) return 0;
    const auto separators = std::count_if(plainText.begin(), plainText.end(), [](char c) { return c == ' ' || c == '\n'; });
    return static_cast<int32_t>(separators + 1);
}

std::string HtmlUtilities::Cut(std::string_view text, size_t length) {
    assert(length >= 4 && "a cut needs room for its \" ...\"");
    length = std::max<size_t>(length, 4);
    if (text.empty() || length >= engine::Utf16Length(text)) return std::string(text);
    return engine::Utf16Prefix(text, length - 4) + " ...";
}
