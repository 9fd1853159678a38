/*
 * Turns one "guisound" element into a type number, a sound group and a volume. Load resolves the
 * "soundtype" attribute through FindType before it reads the children, so an unknown type raises
 * before a group is looked up. The group belongs to the designer given at construction and is kept
 * here as a plain pointer.
 */
#include "game/audio/KVGUISound.h"

#include <iterator>

#include "game/audio/KVSoundDesigner.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// A key's place is its type number, so "link" is type 2. Entries must be lower case, because
// FindType lowers only the text it is given.
constexpr const char* kTypeKeys[KVGUISound::kTypeCount] = {
    "buttondefault",     "buttonsmall",      "link",           "newsgood",
    "newsneutral",       "newsbad",          "newsquestcomplete", "newsunitcomplete",
    "alertlowfood",      "alertunderattack", "alertenemysighted", "commandselect",
    "commanddefault",    "commandsprint",    "commandwaypoint",   "commanderror"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int32_t KVGUISound::FindType(const std::string& key) {
    for (int32_t i = 0; i < kTypeCount; ++i) {
        const std::string_view wanted(kTypeKeys[i]);
        if (wanted.size() != key.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < key.size() && same; ++k) same = Lower(key[k]) == wanted[k];
        if (same) return i;
    }
    return kNone;
}

int KVGUISound::Load(RV3ConfigNode* node) {
    if (!node) return 0;
    type = FindType(node->GetAttribute("soundtype"));
    if (type == kNone)
        RV3_THROW(RV3Exception, std::string("Error initializing gui sound. Soundtype not recognized."), "KVGUISound");
    bool volumeRead = false;
    for (const auto& child : node->Children()) {
        if (child->GetName() == "soundgroup" && !group) {
            // Interface sounds only name groups; they never redefine one.
            group = designer.LookupSoundGroup(*child, false).Get();
        } else if (child->GetName() == "volumedb" && !volumeRead) {
            // Set before the value is read, so an unreadable first element still shuts out later
            // ones.
            volumeRead = true;
            float value = 0.0f;
            if (child->ValueCount() > 0 && child->GetValueAt(0, &value, RV3ValueFloat, sizeof(float)) == 1)
                volume = value;
        }
    }
    return 1;
}
