#include "rv3/types/RV3ExpressionManager.h"

#include <iterator>

#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionConst.h"
#include "rv3/types/RV3ExpressionOp.h"
#include "rv3/types/RV3ExpressionVar.h"

namespace {

RV3ExpressionManager* g_instance = nullptr;

struct NameEntry {
    const char*                 name;
    RV3ExpressionManager::Scope id;
};

constexpr NameEntry kNames[] = {
    {"App", RV3ExpressionManager::App},
    {"Game", RV3ExpressionManager::Game},
    {"Input", RV3ExpressionManager::Input},
    {"Scene", RV3ExpressionManager::Scene},
    {"Parent", RV3ExpressionManager::Parent},
    {"Aspect", RV3ExpressionManager::Aspect},
    {"Height", RV3ExpressionManager::Height},
    {"Width", RV3ExpressionManager::Width},
    {"PosX", RV3ExpressionManager::PosX},
    {"PosY", RV3ExpressionManager::PosY},
    {"PosZ", RV3ExpressionManager::PosZ},
    {"Angle", RV3ExpressionManager::Angle},
    {"Name", RV3ExpressionManager::Name},
    {"Alpha", RV3ExpressionManager::Alpha},
    {"Disabled", RV3ExpressionManager::Disabled},
    {"Visible", RV3ExpressionManager::Visible},
    {"Lit", RV3ExpressionManager::Lit},
    {"Clicked", RV3ExpressionManager::Clicked},
    {"Pressed", RV3ExpressionManager::Pressed},
    {"OptionGroup", RV3ExpressionManager::OptionGroup},
    {"Text", RV3ExpressionManager::Text},
    {"TextWidth", RV3ExpressionManager::TextWidth},
    {"TextHeight", RV3ExpressionManager::TextHeight},
    {"Controls", RV3ExpressionManager::Controls},
    {"Elements", RV3ExpressionManager::Elements},
    {"Dialogs", RV3ExpressionManager::Dialogs},
    {"Self", RV3ExpressionManager::Self},
    {"Params", RV3ExpressionManager::Params},
    {"Root", RV3ExpressionManager::Root},
    {"Vars", RV3ExpressionManager::Vars},
    {"Global", RV3ExpressionManager::Global},
};
static_assert(std::size(kNames) == RV3ExpressionManager::Global + 1);

struct OperatorToken {
    const char* token;
    int32_t     code;
    bool        ignoreCase;
};

// The symbols of the second group compare the same either way; the words
// are what tell the groups apart ("and" must be lower case, "Min" need not).
constexpr OperatorToken kOperatorTokens[] = {
    {"++", RV3ExpressionOp::Increment, false},   {"--", RV3ExpressionOp::Decrement, false},
    {"!", RV3ExpressionOp::Negate, false},       {"~", RV3ExpressionOp::Not, false},
    {"+", RV3ExpressionOp::Add, false},          {"-", RV3ExpressionOp::Subtract, false},
    {"*", RV3ExpressionOp::Multiply, false},     {"/", RV3ExpressionOp::Divide, false},
    {"%", RV3ExpressionOp::Modulo, false},       {"&&", RV3ExpressionOp::And, false},
    {"and", RV3ExpressionOp::And, false},        {"||", RV3ExpressionOp::Or, false},
    {"or", RV3ExpressionOp::Or, false},          {"^", RV3ExpressionOp::Xor, false},
    {"|", RV3ExpressionOp::Abs, false},          {"pow", RV3ExpressionOp::Pow, true},
    {"tex", RV3ExpressionOp::TexelCentre, true}, {"min", RV3ExpressionOp::Min, true},
    {"max", RV3ExpressionOp::Max, true},         {"<", RV3ExpressionOp::Less, true},
    {"<=", RV3ExpressionOp::LessEqual, true},    {"==", RV3ExpressionOp::Equal, true},
    {"!=", RV3ExpressionOp::NotEqual, true},     {">=", RV3ExpressionOp::GreaterEqual, true},
    {">", RV3ExpressionOp::Greater, true},
};

char LowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerASCII(a[i]) != LowerASCII(b[i])) return false;
    return true;
}

int32_t OperatorCode(std::string_view token) {
    for (const OperatorToken& entry : kOperatorTokens)
        if (entry.ignoreCase ? EqualIgnoringCase(token, entry.token) : token == entry.token) return entry.code;
    return -1;
}

bool IsTrimmed(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// Calls onToken with every token of text, in order.
template <class OnToken>
void ForEachToken(std::string_view text, OnToken onToken) {
    std::string token;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            token += c;
            if (c == quote) quote = 0;
        } else if (c == '(' || c == ')') {
            continue;
        } else if (static_cast<signed char>(c) < '!') {
            if (!token.empty()) onToken(token);
            token.clear();
        } else {
            token += c;
            if (c == '"' || c == '\'') quote = c;
        }
    }
    if (!token.empty()) onToken(token);
}

}  // namespace

RV3ExpressionManager::~RV3ExpressionManager() {
    if (g_instance == this) g_instance = nullptr;
}

bool RV3ExpressionManager::Initialize(RV3App* owner) {
    m_owner = owner;
    g_instance = this;
    m_names.clear();
    for (const NameEntry& entry : kNames) m_names.push_back({entry.name, entry.id});
    return true;
}

RV3ExpressionManager* RV3ExpressionManager::Instance() { return g_instance; }

void RV3ExpressionManager::RegisterResolver(const std::string& name, RV3ExpressionVarResolver* resolver) {
    m_resolvers[name] = resolver;
}

RV3ExpressionVarResolver* RV3ExpressionManager::FindResolver(const std::string& name) const {
    const auto found = m_resolvers.find(name);
    return found == m_resolvers.end() ? nullptr : found->second;
}

int32_t RV3ExpressionManager::LookupName(std::string_view name) const {
    for (const NameRecord& record : m_names)
        if (EqualIgnoringCase(record.name, name)) return record.id;
    return -1;
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionManager::ParseExpression(std::string_view token,
                                                                         bool operandOnly) const {
    token = Trim(token);
    if (token.empty()) return nullptr;
    if (!operandOnly) {
        const int32_t code = OperatorCode(token);
        if (code >= 0) return std::make_unique<RV3ExpressionOp>(code);
    }
    const char first = token.front();
    const bool digit = first >= '0' && first <= '9';
    if (first == '-' || (digit && !operandOnly)) return std::make_unique<RV3ExpressionConst>(ParseLeadingFloat(token));
    return ParseVariablePath(token);
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionManager::ParseVariablePath(std::string_view token) const {
    std::unique_ptr<RV3ExpressionVar> head;
    RV3ExpressionVar* tail = nullptr;
    auto addSegment = [&](std::string& segment) {
        if (segment.empty()) return;
        auto variable = std::make_unique<RV3ExpressionVar>(LookupName(segment), segment);
        RV3ExpressionVar* added = variable.get();
        if (tail) tail->SetMember(std::move(variable));
        else head = std::move(variable);
        tail = added;
        segment.clear();
    };

    std::string segment;
    char quote = 0;
    for (char c : token) {
        if (quote) {
            if (c == quote) quote = 0;
            else segment += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '.') {
            addSegment(segment);
        } else {
            segment += c;
        }
    }
    addSegment(segment);
    return head;
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionManager::CompileExpression(std::string_view text) const {
    std::unique_ptr<RV3ExpressionNode> head;
    RV3ExpressionNode* tail = nullptr;
    ForEachToken(text, [&](const std::string& token) {
        std::unique_ptr<RV3ExpressionNode> node = ParseExpression(token, false);
        if (!node) return;
        RV3ExpressionNode* last = node->Last();
        if (tail) tail->SetNext(std::move(node));
        else head = std::move(node);
        tail = last;
    });
    return head;
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionManager::ParseWordList(std::string_view text) const {
    std::unique_ptr<RV3ExpressionNode> head;
    RV3ExpressionNode* tail = nullptr;
    auto append = [&](std::unique_ptr<RV3ExpressionNode> node) {
        RV3ExpressionNode* last = node->Last();
        if (tail) tail->SetNext(std::move(node));
        else head = std::move(node);
        tail = last;
    };

    std::vector<std::unique_ptr<RV3ExpressionNode>> operators;
    ForEachToken(text, [&](const std::string& token) {
        std::unique_ptr<RV3ExpressionNode> node = ParseExpression(token, false);
        if (!node) return;
        const RV3ExpressionOp* op = node->AsOperator();
        if (!op) {
            append(std::move(node));
            return;
        }
        // Only a strictly tighter operator leaves the stack, so operators of
        // equal code group from the right.
        while (!operators.empty() && operators.back()->AsOperator()->GetCode() < op->GetCode()) {
            append(std::move(operators.back()));
            operators.pop_back();
        }
        operators.push_back(std::move(node));
    });
    while (!operators.empty()) {
        append(std::move(operators.back()));
        operators.pop_back();
    }
    return head;
}
