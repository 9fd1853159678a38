#pragma once
// Helpers shared by the Fast Infoset tests: octets written as hex text,
// documents written to and read from memory, and the message of the
// engine exception a call raises.

#include <cctype>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace fitest {

// The octets that open every document the writer makes (identification and
// version, no XML declaration), as hex text for Octets.
inline constexpr const char* Header = "E0 00 00 01 00 ";

// "E0 00 01" -> the three octets; blanks between octets are ignored.
inline std::string Octets(const std::string& hex) {
    std::string out;
    int high = -1;
    for (const char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

// The octets as "E0 00 01".
inline std::string Hex(const std::string& octets) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : octets) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

inline std::string WriteDocument(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteFastInfoset(out);
    return out.str();
}

inline std::unique_ptr<RV3XMLTree> ReadDocument(const std::string& octets) {
    auto tree = std::make_unique<RV3XMLTree>();
    std::istringstream in(octets);
    tree->ReadFastInfoset(in);
    return tree;
}

// The tree as compact text XML, for failure messages.
inline std::string TextOf(const RV3XMLElement& element) {
    std::ostringstream out;
    element.Write(out);
    return out.str();
}

// The message of the RV3Exception that call raises; "" when it raises none.
inline std::string EngineError(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace fitest
