/*
 * Ties an entity to its type's instance count and answers expression variables for it.
 * ResolveExpression compiles a path and hands it to ResolveVariable, which strips "Self" by
 * calling itself and evaluates "Vars" entries with this entity as resolver, so one variable can
 * lead back here for the next. A per-thread depth count bounds that recursion. Clone raises the
 * type's count and the destructor lowers it, and the two must stay paired.
 */
#include "rv3/entities/RV3EntityBase.h"

#include "rv3/entities/RV3EntityHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Variables are expressions from data files and may name each other, or
// themselves; evaluation recurses once per variable reached, so a cycle
// would exhaust the stack. No sound definition nests this deep.
constexpr int kMaxVariableDepth = 64;
// Shared by all entities of a thread, so a cycle running through several entities is caught too.
thread_local int t_variableDepth = 0;

// Counts one evaluation for as long as it lives, also when an exception unwinds it. Depths 0 to 63
// pass; a 65th nested evaluation raises.
class VariableDepthGuard {
public:
    explicit VariableDepthGuard(const std::string& name) {
        if (t_variableDepth >= kMaxVariableDepth)
            RV3_THROW(RV3Exception,
                      "Bad Expression: Variable '" + name + "' refers to itself or nests too deeply.",
                      "Entities\\RV3EntityBase");
        // Raised only after the check: a constructor that throws gets no destructor call, so the
        // count stays balanced.
        ++t_variableDepth;
    }
    ~VariableDepthGuard() { --t_variableDepth; }
    VariableDepthGuard(const VariableDepthGuard&) = delete;
    VariableDepthGuard& operator=(const VariableDepthGuard&) = delete;
};

}  // namespace

RV3EntityBase::RV3EntityBase(RV3EntityBaseType* type) : m_type(type) {}

RV3EntityBase::~RV3EntityBase() {
    if (m_type) m_type->RemoveInstance();
}

bool RV3EntityBase::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value) return false;
    switch (var->GetScopeId()) {
    case RV3ExpressionManager::Self:
        // A virtual call, so a derived class sees the rest of the path first. A path ending at
        // "Self" passes null and comes back false.
        return ResolveVariable(var->GetMember(), value, kind, write);
    case RV3ExpressionManager::Vars: {
        const RV3ExpressionVar* member = var->GetMember();
        if (!member) return false;
        // Tested before the lookup, so writing raises this error whether or not the variable
        // exists.
        if (write) RV3_THROW(RV3Exception, "Programmer error: Not implemented.", "Entities\\RV3EntityBase");
        const RV3ExpressionNode* expression = m_type ? m_type->FindVariable(member->GetName()) : nullptr;
        if (!expression)
            RV3_THROW(RV3Exception, "Bad Expression: Could not find variable '" + member->GetName() + "'.",
                      "Entities\\RV3EntityBase");
        float result = 0.0f;
        {
            // The inner block ends the guard before the result is converted.
            VariableDepthGuard guard(member->GetName());
            result = expression->Evaluate(this, nullptr);
        }
        // Variables evaluate to float; the conversion to the requested kind decides the return
        // value.
        return ParseTypedXMLValue(value, kind, &result, RV3ValueFloat);
    }
    default:
        return false;
    }
}

RV3EntityBaseType* RV3EntityBase::GetType() const { return m_type; }

std::unique_ptr<RV3EntityBase> RV3EntityBase::Clone() {
    // Raised before the entity exists, because its destructor will lower the count. m_type must
    // not be null here.
    m_type->AddInstance();
    return m_type->CreateInstance();
}

// In these defaults 0 means the id was not handled; the getters leave out untouched.
int RV3EntityBase::SetIntProperty(int32_t, int32_t) { return 0; }
int RV3EntityBase::SetBoolProperty(int32_t, bool) { return 0; }
int RV3EntityBase::SetStringProperty(int32_t, const std::string&) { return 0; }
int RV3EntityBase::SetFloatProperty(int32_t, float) { return 0; }
int RV3EntityBase::GetIntProperty(int32_t, int32_t&) { return 0; }
int RV3EntityBase::GetBoolProperty(int32_t, bool&) { return 0; }
int RV3EntityBase::GetStringProperty(int32_t, std::string&) { return 0; }
int RV3EntityBase::GetFloatProperty(int32_t, float&) { return 0; }

void RV3EntityBase::Think(float) {}

int RV3EntityBase::Draw() { return 1; }

bool RV3EntityBase::ResolveExpression(const std::string& text, void* value, int32_t kind, bool write) {
    RV3EntityHost* app = m_type ? m_type->GetApp() : nullptr;
    RV3ExpressionManager* expressions = app ? app->GetExpressionManager() : nullptr;
    if (!expressions) return false;
    // Owns the tree that var points into, so it must live until ResolveVariable returns.
    const std::unique_ptr<RV3ExpressionNode> parsed = expressions->ParseExpression(text);
    // Gives null for an empty result or any other node, which ResolveVariable answers with false.
    const auto* var = dynamic_cast<const RV3ExpressionVar*>(parsed.get());
    return ResolveVariable(var, value, kind, write);
}
