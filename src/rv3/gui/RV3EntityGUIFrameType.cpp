/*
 * Reads a frame's texture name, cut expressions, scale and draw methods from its definition and
 * keeps them for the frames it creates. The base type reads its keys first, then ReadDefinition
 * looks up each frame key on its own, so an absent key leaves its member at the default. The
 * expressions are only stored here; each frame evaluates them when it builds.
 */
#include "rv3/gui/RV3EntityGUIFrameType.h"

#include <utility>

#include "rv3/entities/RV3ConfigNode.h"

namespace {

const struct {
    const char* name;
    int32_t     method;
} kFrameDrawMethods[] = {
    {"stretch", RV3EntityGUIFrameType::kStretch}, {"tile", RV3EntityGUIFrameType::kTile},
    {"tilexy", RV3EntityGUIFrameType::kTile},     {"tilex", RV3EntityGUIFrameType::kTileX},
    {"tiley", RV3EntityGUIFrameType::kTileY},
};

// The keys of the five sides in Side order; the centre has two spellings, the later one wins.
const struct {
    const char*                 key;
    RV3EntityGUIFrameType::Side side;
} kFrameSideKeys[] = {
    {"topdrawmethod", RV3EntityGUIFrameType::kTop},       {"leftdrawmethod", RV3EntityGUIFrameType::kLeft},
    {"centerdrawmethod", RV3EntityGUIFrameType::kCentre}, {"centredrawmethod", RV3EntityGUIFrameType::kCentre},
    {"rightdrawmethod", RV3EntityGUIFrameType::kRight},   {"bottomdrawmethod", RV3EntityGUIFrameType::kBottom},
};

// Rewinding before each search lets the keys stand in any order in the definition. On success the
// caller reads the value from the child just found.
bool FindFrameKey(RV3ConfigNode& definition, const char* key) {
    definition.Rewind();
    return definition.FindChild(key) != 0;
}

}  // namespace

RV3EntityGUIFrameType::RV3EntityGUIFrameType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUISpriteGroupType(app, definition) {
    // Without a definition there is no texture name, the expressions are null and the draw methods
    // are 0, which is kStretch.
    if (!definition) return;
    ReadDefinition(*definition);
    definition->Rewind();
}

RV3EntityGUIFrameType::~RV3EntityGUIFrameType() = default;

void RV3EntityGUIFrameType::ReadDefinition(RV3ConfigNode& definition) {
    if (FindFrameKey(definition, "texture")) definition.Scan("%s", &m_texture);
    if (FindFrameKey(definition, "xvals")) definition.GetChildExpressions(m_xvals.data(), 4);
    if (FindFrameKey(definition, "yvals")) definition.GetChildExpressions(m_yvals.data(), 4);
    if (FindFrameKey(definition, "scale")) definition.GetChildExpressions(&m_scale, 1);
    // The order of this table decides between the two centre spellings, not the order in the
    // definition.
    for (const auto& entry : kFrameSideKeys) {
        std::string name;
        if (FindFrameKey(definition, entry.key) && definition.Scan("%s", &name)) m_drawMethods[entry.side] = MethodOf(name);
    }
}

std::unique_ptr<RV3EntityBase> RV3EntityGUIFrameType::CreateInstance() {
    return std::make_unique<RV3EntityGUIFrame>(this);
}

bool RV3EntityGUIFrameType::IsA(uint32_t classId) const {
    return classId == kRV3ClassGFRM || RV3EntityGUISpriteGroupType::IsA(classId);
}

// The comparison is exact, so a name in other letter case also ends up as stretch.
int32_t RV3EntityGUIFrameType::MethodOf(const std::string& name) {
    for (const auto& entry : kFrameDrawMethods)
        if (name == entry.name) return entry.method;
    return kStretch;
}
