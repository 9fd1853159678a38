/*
 * Reads a tab-separated string list into entries whose position gives their index, and collects
 * the pairs that compound names form. Load feeds each line that is neither blank nor a comment to
 * ParseLine, which fills m_indexByName and m_entries, and then runs Check over the whole. Check
 * needs the complete name map, so an owner may be listed after the names that use it. Load clears
 * nothing first, and a failed load keeps the entries read so far.
 */
#include "StringList.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Pair records hold 16-bit indices.
constexpr uint32_t kMaxIndex = 0xFFFF;

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Without another tab, tab - start is still a huge count, and substr stops at the end of
        // the line. A trailing tab gives an empty last field.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        // Steps on to the character after the backslash; a backslash that ends the text has none
        // and is refused.
        if (++i == in.size()) return false;
        switch (in[i]) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case '\\': out.push_back('\\'); break;
            default: return false;
        }
    }
    return true;
}

std::string Where(int lineNumber) { return "line " + std::to_string(lineNumber) + ": "; }

}  // namespace

bool StringList::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Binary mode keeps the carriage return of a CRLF line, which would otherwise end up in
        // the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!ParseLine(line, lineNumber, error)) {
            error = path + ": " + error;
            return false;
        }
    }
    if (!Check(error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool StringList::ParseLine(const std::string& line, int lineNumber, std::string& error) {
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 3) {
        error = Where(lineNumber) + "expected INDEX, NAME and TEXT separated by tabs";
        return false;
    }
    uint32_t index = 0;
    const std::string& number = fields[0];
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), index);
    // from_chars stops at the first non-digit without failing, so end is checked too: "12x" parses
    // as 12 but is refused.
    if (status != std::errc() || end != number.data() + number.size() || index == 0 || index > kMaxIndex) {
        error = Where(lineNumber) + "index '" + number + "' is not a number from 1 to 65535";
        return false;
    }
    if (index <= m_entries.size()) {
        error = Where(lineNumber) + "index " + number + " does not follow index " + std::to_string(m_entries.size());
        return false;
    }
    const std::string& name = fields[1];
    // A name starting "<<" would open a block in the language file.
    if (name.empty() || name.compare(0, 2, "<<") == 0) {
        error = Where(lineNumber) + "name '" + name + "' is empty or starts with <<";
        return false;
    }
    if (!m_indexByName.emplace(name, index).second) {
        error = Where(lineNumber) + "name '" + name + "' is listed twice";
        return false;
    }
    // With 3 entries and index 6 this adds fillers for 4 and 5, so the new entry lands at vector
    // position 5, which stands for index 6.
    while (m_entries.size() + 1 < index) {
        StringListEntry filler;
        filler.name = "Unassigned" + std::to_string(m_entries.size() + 1);
        m_indexByName.emplace(filler.name, static_cast<uint32_t>(m_entries.size() + 1));
        m_entries.push_back(filler);
    }
    StringListEntry entry;
    entry.name = name;
    entry.listed = true;
    if (!Unescape(fields[2], entry.text)) {
        error = Where(lineNumber) + "text of '" + name + "' has a bad escape (use \\n, \\t, \\r or \\\\)";
        return false;
    }
    entry.categories.assign(fields.begin() + 3, fields.end());
    m_entries.push_back(std::move(entry));
    return true;
}

bool StringList::Check(std::string& error) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::string& name = m_entries[i].name;
        // The last separator counts: "A::B::C" has the owner "A::B" and the field "C".
        const std::size_t separator = name.rfind("::");
        if (separator == std::string::npos) continue;
        const auto owner = m_indexByName.find(name.substr(0, separator));
        if (owner == m_indexByName.end()) {
            error = "owner of '" + name + "' is not listed";
            return false;
        }
        const auto field = m_indexByName.find(name.substr(separator + 2));
        // Unlike a missing owner, an unlisted field is no error; the name just gets no pair.
        if (field != m_indexByName.end())
            m_pairs.push_back({static_cast<uint32_t>(i + 1), owner->second, field->second});
    }
    return true;
}
