/*
 * Compiles the named expressions of a definition once, at construction, and serves them to the
 * type's entities through FindVariable. The rest is neutral default behaviour for derived types to
 * override: properties answer 0, and the resource calls only switch a flag.
 */
#include "rv3/entities/RV3EntityBaseType.h"

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/types/RV3ExpressionNode.h"

RV3EntityBaseType::RV3EntityBaseType(RV3EntityHost* app, RV3ConfigNode* definition) : m_app(app) {
    if (!definition) return;
    // FindChild moves a position kept in the definition, so the walk starts from a rewound node
    // and leaves it rewound for the next reader.
    definition->Rewind();
    while (definition->FindChild("var")) {
        const std::string id = definition->CurrentChild()->GetAttribute("id");
        // Skipped before compiling, so a repeated id neither replaces the first expression nor
        // raises an error for its own.
        if (id.empty() || m_variables.count(id)) continue;
        std::unique_ptr<RV3ExpressionNode> expression;
        // Without an expression manager nothing can be compiled; the variable
        // then stays unknown rather than holding an empty expression.
        if (definition->GetChildExpressions(&expression, 1) && expression) m_variables[id] = std::move(expression);
    }
    definition->Rewind();
}

// Defined here, where RV3ExpressionNode is complete, as deleting the map's expressions requires.
RV3EntityBaseType::~RV3EntityBaseType() { m_resourcesCached = false; }

int RV3EntityBaseType::Load(RV3ConfigNode*) { return 1; }

void RV3EntityBaseType::ListContainedTypes(std::vector<RV3ContainedType>&) const {}

int RV3EntityBaseType::SetIntProperty(int32_t, int32_t) { return 0; }
int RV3EntityBaseType::SetBoolProperty(int32_t, bool) { return 0; }
int RV3EntityBaseType::SetStringProperty(int32_t, const std::string&) { return 0; }
int RV3EntityBaseType::SetFloatProperty(int32_t, float) { return 0; }
int RV3EntityBaseType::GetIntProperty(int32_t, int32_t&) { return 0; }
int RV3EntityBaseType::GetBoolProperty(int32_t, bool&) { return 0; }
int RV3EntityBaseType::GetStringProperty(int32_t, std::string&) { return 0; }
int RV3EntityBaseType::GetFloatProperty(int32_t, float&) { return 0; }
int RV3EntityBaseType::SetVector2Property(int32_t, float, float) { return 0; }

int RV3EntityBaseType::CacheResources(bool) {
    m_resourcesCached = true;
    return 1;
}

int RV3EntityBaseType::FlushResources() {
    m_resourcesCached = false;
    return 1;
}

// An override has to keep answering this id besides its own.
bool RV3EntityBaseType::IsA(uint32_t classId) const { return classId == kRV3ClassUNKN; }

void RV3EntityBaseType::SetKey(std::string className, std::string typeName) {
    m_key.className = std::move(className);
    m_key.typeName = std::move(typeName);
}

// The match is exact, including case. The map keeps ownership, so the pointer must not be deleted
// or outlive the type.
const RV3ExpressionNode* RV3EntityBaseType::FindVariable(const std::string& id) const {
    const auto found = m_variables.find(id);
    return found == m_variables.end() ? nullptr : found->second.get();
}
