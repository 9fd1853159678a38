#include "rv3/types/RV3ExpressionNode.h"

RV3ExpressionNode::~RV3ExpressionNode() {
    // Each node is unlinked from its successor before it is deleted, so
    // deleting a long chain does not recurse.
    std::unique_ptr<RV3ExpressionNode> rest = std::move(m_next);
    while (rest) rest = std::move(rest->m_next);
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionNode::Clone() const {
    std::unique_ptr<RV3ExpressionNode> head = CloneNode();
    RV3ExpressionNode* tail = head.get();
    for (const RV3ExpressionNode* node = m_next.get(); node; node = node->m_next.get()) {
        tail->m_next = node->CloneNode();
        tail = tail->m_next.get();
    }
    return head;
}

void RV3ExpressionNode::SetNext(std::unique_ptr<RV3ExpressionNode> next) { m_next = std::move(next); }

RV3ExpressionNode* RV3ExpressionNode::Last() {
    RV3ExpressionNode* node = this;
    while (node->m_next) node = node->m_next.get();
    return node;
}

float RV3ExpressionNode::RunChain(RV3ExpressionVarResolver* resolver, Stack& stack) const {
    float result = 0.0f;
    for (const RV3ExpressionNode* node = this; node; node = node->m_next.get())
        result = node->Step(resolver, stack, node->m_next == nullptr);
    return result;
}
