/*
 * Reads words from configuration nodes: ReadMinDetail goes through ReadText, which finds the
 * child, takes its first value and trims it, and then compares the word lowered while handing it
 * back as written.
 */
#include "game/audio/KVSoundConfig.h"

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3ValueKind.h"

namespace kvsoundconfig {

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Empty or all blanks; substr from npos would throw.
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

const RV3ConfigNode* Child(const RV3ConfigNode& node, const char* name) {
    for (const auto& child : node.Children())
        if (child->GetName() == name) return child.get();
    return nullptr;
}

std::string ReadText(const RV3ConfigNode& node, const char* name, bool& found) {
    const RV3ConfigNode* child = Child(node, name);
    found = child != nullptr;
    std::string text;
    // A child without values gives empty text, with found still true.
    if (child && child->ValueCount() > 0) child->GetValueAt(0, &text, RV3ValueString, sizeof(std::string));
    return Trimmed(text);
}

bool ReadMinDetail(const RV3ConfigNode& node, int32_t& level, std::string& word) {
    bool found = false;
    word = ReadText(node, "mindetaillevel", found);
    // No key keeps the caller's level; an empty value is a bad word.
    if (!found) return true;
    const std::string lowered = Lowered(word);
    if (lowered == "low")
        level = 1;
    else if (lowered == "high")
        level = 2;
    else
        return false;
    return true;
}

}  // namespace kvsoundconfig
