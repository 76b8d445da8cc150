#pragma once
// std::string text = HtmlUtilities::ConvertToPlainText("<p>Olá &amp; até já</p>");  // "\r\nOlá & até já"
// std::string head = HtmlUtilities::Cut(text, 8);                                    // "\r\nOl ..."
//
// Blog bodies, excerpts and captions as plain text: a paragraph or line break becomes
// "\r\n" before its content, scripts, styles and comments vanish, white-space-only text
// between elements is dropped, and character references are decoded by the table of HTML 4
// (HtmlEntities.h). Each conversion parses its input anew with gumbo and walks the tree
// depth first; nothing is kept between calls. Lengths are UTF-16 units.
#include <cstdint>
#include <string>
#include <string_view>

struct GumboInternalNode;

class HtmlUtilities {
public:
    static std::string ConvertToPlainText(std::string_view html);
    // Appends the plain text of one node of a parsed tree.
    static void ConvertTo(const GumboInternalNode* node, std::string& outText);
    // Appends the plain text of each child of `node`, in document order.
    static void ConvertContentTo(const GumboInternalNode* node, std::string& outText);

    // Pieces between spaces and line feeds, empty ones included; 0 for an empty text.
    static int32_t CountWords(std::string_view plainText);
    // The text whole when it is at most `length` units long, else its first `length` - 4
    // units and " ...". A cut never splits a surrogate pair (the result is then one unit
    // shorter). `length` must be at least 4.
    static std::string Cut(std::string_view text, size_t length);
};
