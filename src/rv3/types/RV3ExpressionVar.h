#pragma once
// A variable in an expression: one segment of a dotted path such as
// parent.width, with the scope id its name has in the expression manager's
// name table (-1 for other names) and the following segment as its member.
// Evaluation reads it as a float through a resolver; the scope Global is
// answered by the resolver registered under the member's name, which reads
// the member's member. A variable that no resolver answers reads as 0.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/types/RV3ExpressionNode.h"

class RV3ExpressionVar : public RV3ExpressionNode {
public:
    RV3ExpressionVar(int32_t scopeId, std::string name) : m_scopeId(scopeId), m_name(std::move(name)) {}
    // Deletes the member path and the rest of the chain.
    ~RV3ExpressionVar() override;

    float Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const override;

    // Index of the name in the manager's name table, or -1.
    int32_t GetScopeId() const { return m_scopeId; }
    // This segment's name, quotes removed.
    const std::string& GetName() const { return m_name; }
    // The next segment of the path, or null at the last one.
    const RV3ExpressionVar* GetMember() const { return m_member.get(); }
    // Makes member the rest of the path; the previous rest is deleted.
    void SetMember(std::unique_ptr<RV3ExpressionVar> member);
    // The variable's current value as the resolver (or the registered
    // resolver, for Global) gives it; 0 when none answers.
    float Read(RV3ExpressionVarResolver* resolver) const;

protected:
    std::unique_ptr<RV3ExpressionNode> CloneNode() const override;
    float Step(RV3ExpressionVarResolver* resolver, Stack& stack, bool last) const override;

private:
    int32_t                           m_scopeId;
    std::string                       m_name;
    std::unique_ptr<RV3ExpressionVar> m_member;
};
