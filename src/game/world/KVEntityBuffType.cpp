/*
 * Reads buff definitions and keeps the process-wide table that finds a definition by its kind. The
 * constructor reads the keys first, because the kind they yield decides the slot, then refuses a
 * kind already taken and registers itself. The destructor empties the slot again. Reading relies
 * on the position inside the definition node, which is rewound before each key is looked up.
 */
#include "game/world/KVEntityBuffType.h"

#include <string>

#include "game/world/KVEntityBuff.h"
#include "game/world/KVDefinitionText.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3ExpressionNode.h"

namespace {

std::array<KVEntityBuffType*, KVEntityBuffType::kMaxBuffTypes>& BuffTypeTable() {
    static std::array<KVEntityBuffType*, KVEntityBuffType::kMaxBuffTypes> table{};
    return table;
}

// Rewinding first makes the order of keys in the definition irrelevant. On success the node stands
// at the key found, ready for the caller's Scan or GetChild call.
bool FindBuffKey(RV3ConfigNode& definition, const char* name) {
    definition.Rewind();
    return definition.FindChild(name) != 0;
}

// Four expressions, each evaluated once, over the rectangle; false when the key is absent.
bool ReadRectExpressions(RV3ConfigNode& definition, const char* key, KVEntityBuffType::Rect& out) {
    if (!FindBuffKey(definition, key)) return false;
    std::unique_ptr<RV3ExpressionNode> values[4];
    if (definition.GetChildExpressions(values, 4)) {
        float* fields[4] = {&out.left, &out.top, &out.right, &out.bottom};
        // A missing expression leaves its side of the rectangle at the value it had.
        for (int i = 0; i < 4; ++i)
            if (values[i]) *fields[i] = values[i]->Evaluate(nullptr, nullptr);
        return true;
    }
    // Without an expression manager the values are plain numbers.
    float plain[4] = {out.left, out.top, out.right, out.bottom};
    // Still true when the numbers cannot be read: the result tells whether the key is present, and
    // the rectangle keeps its old values.
    if (!definition.GetChildFloats(plain, 4)) return true;
    out = {plain[0], plain[1], plain[2], plain[3]};
    return true;
}

}  // namespace

KVEntityBuffType::KVEntityBuffType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (!definition) return;
    ReadKeys(*definition);
    // Checked before registering, so the first definition keeps its slot when a duplicate raises.
    if (Find(m_buffType))
        RV3_THROW(RV3Exception,
                  FormatString("Buff type already defined: %s", KVEntityBuff::BuffTypeName(m_buffType)),
                  "KVEntityBuff");
    Register(m_buffType, this);
}

void KVEntityBuffType::ReadKeys(RV3ConfigNode& definition) {
    std::string text;
    // The definition's first "type" is the entity's own name; the kind is a second "type", or the
    // name itself when there is none.
    if (FindBuffKey(definition, "type")) {
        // Searches on from the first "type"; if no second one follows, the search is rewound to
        // the first.
        definition.FindChild("type") || (definition.Rewind(), definition.FindChild("type"));
        if (definition.Scan("%s", &text)) m_buffType = KVEntityBuff::BuffTypeFromString(text);
    }
    text.clear();
    if (FindBuffKey(definition, "article") && definition.Scan("%s", &text))
        m_article = KVDefinitionTextIndex(text);
    const std::pair<const char*, bool*> flags[] = {
        {"showportrait", &m_showPortrait}, {"show3d", &m_show3D},           {"showmini", &m_showMini},
        {"showtitle", &m_showTitle},       {"showremote", &m_showRemote},   {"showrollover", &m_showRollover},
        {"showtooltip", &m_showTooltip},   {"uv2default", &m_uv2Default},
    };
    for (const auto& [key, flag] : flags)
        if (FindBuffKey(definition, key)) definition.Scan("%b", flag);
    if (FindBuffKey(definition, "spriteent")) definition.GetChildEntityType(m_spriteEntity);
    ReadRectExpressions(definition, "texturerect", m_textureRect);
    // Must follow the reading of "texturerect", whose final value is copied here.
    if (!ReadRectExpressions(definition, "texturerect2", m_textureRect2)) m_textureRect2 = m_textureRect;
    if (FindBuffKey(definition, "wipetexturerect")) {
        float wipe[4] = {m_wipeTextureRect.left, m_wipeTextureRect.top, m_wipeTextureRect.right,
                         m_wipeTextureRect.bottom};
        // Read through a local array, so a failed read leaves the default rectangle whole.
        if (definition.GetChildFloats(wipe, 4)) m_wipeTextureRect = {wipe[0], wipe[1], wipe[2], wipe[3]};
    }
    if (FindBuffKey(definition, "flashrate")) definition.Scan("%f", &m_flashRate);
    if (FindBuffKey(definition, "portraitpos")) definition.Scan("%d", &m_portraitPos);
    definition.Rewind();
}

// A dying definition leaves no dangling entry behind, so a later load may define the kind again.
KVEntityBuffType::~KVEntityBuffType() {
    // Compares pointers and not kinds: a type built without a definition also has kind 0 but is
    // not registered, and must not clear the slot of the one that is.
    for (KVEntityBuffType*& entry : BuffTypeTable())
        if (entry == this) entry = nullptr;
}

std::unique_ptr<RV3EntityBase> KVEntityBuffType::CreateInstance() { return std::make_unique<KVEntityBuff>(this); }

KVEntityBuffType* KVEntityBuffType::Find(int32_t buffType) {
    // The range is tested while the number is signed; cast first, a negative kind would become a
    // huge index.
    if (buffType < 0 || buffType >= kMaxBuffTypes) return nullptr;
    return BuffTypeTable()[static_cast<size_t>(buffType)];
}

void KVEntityBuffType::Register(int32_t buffType, KVEntityBuffType* type) {
    if (buffType < 0 || buffType >= kMaxBuffTypes) return;
    BuffTypeTable()[static_cast<size_t>(buffType)] = type;
}
