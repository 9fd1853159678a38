/*
 * Turns a scene definition into the settings and the element list that scenes of the type share.
 * The constructor reads the single keys first, then collects and sorts the elements, and leaves
 * the definition rewound for whoever reads it next. After that nothing here changes the list, so
 * pointers handed out to entries hold for as long as the type lives.
 */
#include "rv3/gui/RV3EntityGUISceneType.h"

#include <algorithm>

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"

RV3EntityGUISceneType::RV3EntityGUISceneType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIWindowType(app, definition) {
    if (!definition) return;
    ReadDefinition(*definition);
    ReadElements(*definition);
    definition->Rewind();
}

RV3EntityGUISceneType::~RV3EntityGUISceneType() = default;

void RV3EntityGUISceneType::ReadDefinition(RV3ConfigNode& definition) {
    const struct {
        const char* key;
        int32_t     flag;
    } inputFlags[] = {{"usemouse", kUseMouse}, {"usekeys", kUseKeys}};
    // FindChild goes on from the current child, which the element loop in ReadElements relies on,
    // so every single key needs a Rewind first; otherwise a key standing before the last one found
    // would be missed.
    for (const auto& entry : inputFlags) {
        int32_t value = 0;
        definition.Rewind();
        // A missing, unreadable or zero value leaves the bit clear; both keys at 1 give 1 | 2 = 3.
        if (definition.FindChild(entry.key) && definition.Scan("%d", &value) && value != 0) m_inputFlags |= entry.flag;
    }
    definition.Rewind();
    if (definition.FindChild("cursorent")) definition.GetChildEntityType(m_cursorEntity);
    definition.Rewind();
    if (definition.FindChild("cursoroffset")) definition.GetChildFloats(m_cursorOffset, 2);
    const char* const buttonKeys[] = {"okbutton", "cancelbutton", "yesbutton", "nobutton"};
    for (int i = 0; i < 4; ++i) {
        definition.Rewind();
        if (definition.FindChild(buttonKeys[i])) definition.Scan("%s", &m_defaultButtonNames[i]);
    }
    definition.Rewind();
    if (definition.FindChild("tangible")) definition.Scan("%b", &m_tangible);
}

void RV3EntityGUISceneType::ReadElements(RV3ConfigNode& definition) {
    RV3ExpressionManager* expressions = m_app ? m_app->GetExpressionManager() : nullptr;
    definition.Rewind();
    while (definition.FindChild("guielement")) {
        RV3ConfigNode* node = definition.CurrentChild();
        // Skipping is enough to move on, since the loop condition itself steps to the next
        // element.
        if (!node || !node->HasChildren()) continue;
        if (std::unique_ptr<RV3GUIElementLayout> layout = RV3GUIElementLayout::Read(*node, expressions))
            m_elementLayouts.push_back(std::move(layout));
    }
    // Sorted once: placing each element as it is read would go over the list once per element.
    std::stable_sort(m_elementLayouts.begin(), m_elementLayouts.end(),
                     [](const std::unique_ptr<RV3GUIElementLayout>& a, const std::unique_ptr<RV3GUIElementLayout>& b) {
                         // Greater depth first: depths 1, 5, 5 become 5, 5, 1, and the stable sort
                         // keeps the two fives in reading order.
                         return a->depth > b->depth;
                     });
}

std::unique_ptr<RV3EntityBase> RV3EntityGUISceneType::CreateInstance() {
    return std::make_unique<RV3EntityGUIScene>(this);
}

int RV3EntityGUISceneType::CacheResources(bool) { return 1; }

int RV3EntityGUISceneType::FlushResources() { return 1; }

bool RV3EntityGUISceneType::IsA(uint32_t classId) const {
    return classId == kRV3ClassSCNE || RV3EntityGUIWindowType::IsA(classId);
}

void RV3EntityGUISceneType::ListContainedTypes(std::vector<RV3ContainedType>& parts) const {
    for (const auto& entry : m_elementLayouts) parts.push_back({&entry->entity, kRV3ClassWIND});
}

const RV3GUIElementLayout* RV3EntityGUISceneType::FindElementLayout(const std::string& name) const {
    // The list is sorted by depth, so among entries sharing a name the one with the highest depth
    // is found.
    for (const auto& entry : m_elementLayouts)
        if (entry->name == name) return entry.get();
    return nullptr;
}
