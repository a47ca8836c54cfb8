/*
 * Helpers around pugixml: name matching that ignores namespace prefixes, parsing held to size and
 * depth limits, and serialising without a declaration. Every pugixml allocation goes through a
 * thread-local budget that counts only while parseWithinLimits holds a BudgetScope, so a part
 * whose parsed form would pass limits::documentBytes fails to load instead of growing. After
 * loading, tooDeep checks the nesting, and a failed document is reset before false is returned.
 */
#include "Xml.h"

#include "Limits.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace spreadsheet::detail {

namespace {

// The parsed form of a part is held to limits::documentBytes: every allocation of the XML parser
// goes through these functions, which count while a parse is running on this thread.
struct Budget {
    size_t used = 0;
    bool active = false;
};
thread_local Budget budget;
constexpr size_t blockHeader = alignof(std::max_align_t);

void* budgetedAllocate(size_t size) {
    if (budget.active) {
        // Written as a subtraction so the check cannot overflow, since used never passes
        // documentBytes while counting.
        if (size > limits::documentBytes - budget.used)
            return nullptr; // the parser reports running out of memory
        budget.used += size;
    }
    // Each block starts with a header of max_align_t alignment holding its size, so the returned
    // pointer keeps that alignment and deallocation knows what to give back.
    char* block = static_cast<char*>(std::malloc(size + blockHeader));
    if (!block) {
        if (budget.active)
            budget.used -= size;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + blockHeader;
}

void budgetedDeallocate(void* pointer) {
    if (!pointer)
        return;
    char* block = static_cast<char*>(pointer) - blockHeader;
    if (budget.active) {
        size_t size;
        std::memcpy(&size, block, sizeof size);
        // The min keeps used from wrapping below zero when a block allocated before the current
        // scope is freed during it.
        budget.used -= std::min(size, budget.used);
    }
    std::free(block);
}

// Installed before any document exists, so that every block is freed by the function that
// allocated it.
const bool budgetInstalled = [] {
    pugi::set_memory_management_functions(budgetedAllocate, budgetedDeallocate);
    return true;
}();

struct BudgetScope {
    // Each parse counts from zero; the destructor stops counting, so blocks freed after the parse
    // are not subtracted.
    BudgetScope() { budget = {0, true}; }
    ~BudgetScope() { budget = {}; }
};

// Whether elements nest deeper than limits::depth; walks the tree without recursion.
bool tooDeep(const pugi::xml_document& doc) {
    pugi::xml_node node = doc.first_child();
    // Level 1 is the top-level node; the walk descends to first children, else moves to the next
    // sibling, climbing parents until one has a sibling, and ends when it climbs past the top.
    int level = 1;
    while (node) {
        if (const pugi::xml_node child = node.first_child()) {
            if (++level > limits::depth)
                return true;
            node = child;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --level;
        }
        if (node)
            node = node.next_sibling();
    }
    return false;
}

constexpr unsigned writeFlags = pugi::format_raw | pugi::format_no_declaration;

struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

pugi::xml_node childNamed(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (isNamed(child, local))
            return child;
    return {};
}

pugi::xml_attribute attributeNamed(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

QString relationshipId(const pugi::xml_node& node) {
    // The id attribute in the relationships namespace; its prefix varies ("r:id", "ns1:id").
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
            return QString::fromUtf8(a.value());
    return {};
}

std::string prefixOf(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* local = localName(name);
    // The prefix runs from the start of the name to where localName begins, so it keeps any
    // separator before the local name.
    return std::string(name, static_cast<size_t>(local - name));
}

bool parseWithinLimits(pugi::xml_document& doc, const std::string& bytes, unsigned flags) {
    pugi::xml_parse_result result;
    {
        const BudgetScope scope;
        result = doc.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_auto);
    }
    // A document without a root element fails as a parse error or too deep nesting does.
    if (!result || !doc.document_element() || tooDeep(doc)) {
        doc.reset();
        return false;
    }
    return true;
}

std::string serialize(const pugi::xml_node& node) {
    std::string out;
    StringWriter writer(out);
    node.print(writer, "", writeFlags);
    return out;
}

std::string serializeDocument(const pugi::xml_document& doc) {
    std::string out;
    StringWriter writer(out);
    doc.save(writer, "", writeFlags, pugi::encoding_utf8);
    return out;
}

void appendAttributeValue(std::string& out, const char* value) {
    for (const char* p = value; *p; ++p)
        appendXmlByte(out, *p, XmlPlace::Attribute);
}

} // namespace spreadsheet::detail
