#include "rv3/types/RV3ExpressionVar.h"

#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVarResolver.h"
#include "rv3/types/RV3ValueKind.h"

RV3ExpressionVar::~RV3ExpressionVar() {
    // Paths come from data files; unlinking each segment before deleting it
    // keeps a long path from recursing.
    std::unique_ptr<RV3ExpressionVar> rest = std::move(m_member);
    while (rest) rest = std::move(rest->m_member);
}

void RV3ExpressionVar::SetMember(std::unique_ptr<RV3ExpressionVar> member) { m_member = std::move(member); }

float RV3ExpressionVar::Read(RV3ExpressionVarResolver* resolver) const {
    float value = 0.0f;
    const RV3ExpressionVar* target = this;
    if (m_scopeId == RV3ExpressionManager::Global) {
        // Global.<registered name>.<path handed to that resolver>
        const RV3ExpressionManager* manager = RV3ExpressionManager::Instance();
        resolver = (manager && m_member) ? manager->FindResolver(m_member->m_name) : nullptr;
        target = m_member ? m_member->m_member.get() : nullptr;
    }
    // The answer is not checked: a resolver that does not know the variable
    // leaves the value at 0.
    if (resolver && target) resolver->ResolveVariable(target, &value, RV3ValueFloat, false);
    return value;
}

float RV3ExpressionVar::Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const {
    if (stack) return RunChain(resolver, *stack);
    if (!Next()) return Read(resolver);
    Stack own;
    return RunChain(resolver, own);
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionVar::CloneNode() const {
    auto copy = std::make_unique<RV3ExpressionVar>(m_scopeId, m_name);
    RV3ExpressionVar* tail = copy.get();
    for (const RV3ExpressionVar* member = m_member.get(); member; member = member->m_member.get()) {
        tail->m_member = std::make_unique<RV3ExpressionVar>(member->m_scopeId, member->m_name);
        tail = tail->m_member.get();
        if (member->Next()) tail->SetNext(member->Next()->Clone());
    }
    return copy;
}

float RV3ExpressionVar::Step(RV3ExpressionVarResolver* resolver, Stack& stack, bool) const {
    const float value = Read(resolver);
    stack.push_back(value);
    return value;
}
