#pragma once

// The XML of a workbook's parts: names matched without their prefix, parts parsed within the
// limits, and parts written back as they were read.

#include <pugixml.hpp>

#include <QString>

#include <cstring>
#include <string>

namespace spreadsheet::detail {

// The local part of an XML name: "x:sheetData" -> "sheetData".
inline const char* localName(const char* name) {
    const char* colon = nullptr;
    for (const char* p = name; *p; ++p)
        if (*p == ':')
            colon = p;
    return colon ? colon + 1 : name;
}
inline bool isNamed(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}
pugi::xml_node childNamed(const pugi::xml_node& parent, const char* local);
// The value of an attribute by its local name (any prefix), or nullptr.
pugi::xml_attribute attributeNamed(const pugi::xml_node& node, const char* local);
// The relationship id of a node (r:id in any prefix).
QString relationshipId(const pugi::xml_node& node);
// The prefix of an element's name including the colon ("x:"), or "".
std::string prefixOf(const pugi::xml_node& node);

// Parses bytes into doc, its parsed form held to limits::documentBytes and its elements nested
// no deeper than limits::depth. False, with doc empty, for bytes that are not well-formed XML or
// that pass a limit.
bool parseWithinLimits(pugi::xml_document& doc, const std::string& bytes, unsigned flags);

// Keeps everything of a part that is written back: whitespace, comments, processing
// instructions, and attribute values as they are (no whitespace conversion).
constexpr unsigned keepFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                               pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                               pugi::parse_comments | pugi::parse_ws_pcdata;

// A node or a whole document as text, without indentation or a declaration of its own.
std::string serialize(const pugi::xml_node& node);
std::string serializeDocument(const pugi::xml_document& doc);
// Where markup characters are escaped, and what differs between the two places:
//  - both: & and <, which would start a reference or a tag;
//  - Text (element content): also >, so that a "]]>" in a value is never written as it stands;
//    quotes are left as they are;
//  - Attribute (a value in double quotes): also ", which would end the value, and the tab,
//    newline and carriage return, which a parser folds into blanks; > is left as it is.
// The characters XML cannot carry at all are the workbook's concern (appendEscapedText).
enum class XmlPlace { Text, Attribute };
// Appends one byte of UTF-8 text, escaped for the place. Inline: the writers
// call it for every byte of every cell.
inline void appendXmlByte(std::string& out, char c, XmlPlace place) {
    switch (c) {
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    default:
        break;
    }
    if (place == XmlPlace::Text) {
        if (c == '>')
            out += "&gt;";
        else
            out += c;
        return;
    }
    switch (c) {
    case '"':
        out += "&quot;";
        break;
    case '\n':
        out += "&#10;";
        break;
    case '\r':
        out += "&#13;";
        break;
    case '\t':
        out += "&#9;";
        break;
    default:
        out += c;
    }
}
// Appends an attribute value, each byte as appendXmlByte(Attribute) writes it.
void appendAttributeValue(std::string& out, const char* value);
// The attribute of that name, added when the node has none: for setting a value.
inline pugi::xml_attribute attributeFor(pugi::xml_node node, const char* name) {
    const pugi::xml_attribute existing = node.attribute(name);
    return existing ? existing : node.append_attribute(name);
}

} // namespace spreadsheet::detail
