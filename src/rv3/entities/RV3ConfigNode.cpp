#include "rv3/entities/RV3ConfigNode.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "rv3/entities/RV3EntityHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/entities/RV3XMLTag.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3Color.h"

namespace {

struct TypeWord {
    const char* word;
    int32_t     valueType;
};

constexpr TypeWord kTypeWords[] = {
    {"string", RV3ValueString}, {"float", RV3ValueFloat},    {"int", RV3ValueInt},
    {"uint", RV3ValueUInt},     {"short", RV3ValueShort},    {"vector2d", RV3ValueFloat},
    {"vector3d", RV3ValueFloat}, {"vector4d", RV3ValueFloat},
};

// Scan's conversion letters: the target each reads into, its value kind and
// the element size it passes on.
struct Conversion {
    char    letter;  // as the target is tagged
    int32_t kind;
    int32_t elementSize;
};

constexpr Conversion kConversions[] = {
    {'d', RV3ValueInt, 4},    {'f', RV3ValueFloat, 4},      {'b', RV3ValueBool, 1},
    {'s', RV3ValueString, 4}, {'8', RV3ValueWideString, 4}, {'e', RV3ValueString, 4},
};

const Conversion* FindConversion(char formatLetter) {
    const char letter = rv3cfg::LowerAscii(formatLetter);
    for (const Conversion& conversion : kConversions)
        if (conversion.letter == letter) return &conversion;
    return nullptr;
}

[[noreturn]] void ThrowExpectedExpressions(int32_t expected, int32_t found) {
    RV3_THROW(RV3Exception,
              "Expected " + std::to_string(expected) + " expressions, found " + std::to_string(found) + ".",
              "Entities\\RV3ConfigNode");
}

}  // namespace

RV3ConfigNode::RV3ConfigNode(RV3EntityHost* app, std::string name, int32_t keyId)
    : m_app(app), m_keyId(keyId), m_name(std::move(name)), m_current(m_children.end()), m_next(m_children.end()) {}

RV3ConfigNode::RV3ConfigNode(RV3EntityHost* app, const RV3XMLTag& tag)
    : m_app(app), m_keyId(0), m_current(m_children.end()), m_next(m_children.end()) {
    TakeTag(tag);
}

struct RV3ConfigNode::NameIndex {
    std::vector<ChildList::iterator>                               children;   // by place
    std::unordered_map<std::string, std::vector<std::size_t>> places;     // of each name, ascending
};

RV3ConfigNode::~RV3ConfigNode() = default;

void RV3ConfigNode::SetName(std::string name) {
    m_name = std::move(name);
    Renamed();
}

void RV3ConfigNode::Renamed() {
    if (m_parent) m_parent->m_nameIndex.reset();
}

void RV3ConfigNode::TakeTag(const RV3XMLTag& tag) {
    m_name = tag.name;
    Renamed();
    m_keyId = tag.keyId;
    m_attributes = tag.attributes;
    m_valueType = ValueTypeOfWord(tag.GetAttributeTextById(kRV3KeyType));
}

int32_t RV3ConfigNode::ValueTypeOfWord(const std::string& word) {
    for (const TypeWord& entry : kTypeWords)
        if (rv3cfg::EqualsNoCase(word, entry.word)) return entry.valueType;
    return RV3ValueString;
}

int32_t RV3ConfigNode::ValueCount() const { return 0; }

std::unique_ptr<RV3ConfigNode> RV3ConfigNode::Clone() const {
    auto copy = std::make_unique<RV3ConfigNode>(m_app, m_name, m_keyId);
    copy->Assign(*this);
    return copy;
}

void RV3ConfigNode::Assign(const RV3ConfigNode& from) {
    if (&from == this) return;
    // Copies are made before anything is deleted: from may lie in this subtree.
    std::vector<RV3ConfigAttribute> attributes = from.m_attributes;
    ChildList clones;
    for (const auto& child : from.m_children) clones.push_back(child->Clone());
    m_keyId = from.m_keyId;
    m_name = from.m_name;
    Renamed();
    m_valueType = from.m_valueType;
    m_attributes = std::move(attributes);
    m_nameIndex.reset();
    m_children.clear();
    for (auto& clone : clones) AddChild(std::move(clone));
    m_current = m_next = m_children.end();
}

int RV3ConfigNode::GetRawValues(const void*& /*out*/) const { return 0; }

int RV3ConfigNode::SetText(const std::string& /*text*/) { return 0; }

int RV3ConfigNode::AddText(const std::string& /*text*/) { return 0; }

int RV3ConfigNode::GetValues(void* out, int32_t kind, int32_t elementSize, int32_t count) const {
    if (count > 1 && m_children.size() > 1) {
        // A node without values of its own reads one value from each child.
        auto* cursor = static_cast<uint8_t*>(out);
        int32_t read = 0;
        for (const auto& child : m_children) {
            if (read >= count) break;
            const void* raw = nullptr;
            if (!child->GetRawValues(raw)) return 0;
            if (!ParseTypedXMLValue(cursor, kind, raw, child->m_valueType)) return 0;
            cursor += rv3cfg::ValueStride(kind, elementSize);
            ++read;
        }
        return read == count ? 1 : 0;
    }
    const void* raw = nullptr;
    if (!GetRawValues(raw)) return 0;
    return ParseTypedXMLValue(out, kind, raw, m_valueType) ? 1 : 0;
}

int RV3ConfigNode::GetValueAt(int32_t index, void* out, int32_t kind, int32_t elementSize) const {
    return index == 0 ? GetValues(out, kind, elementSize, 1) : 0;
}

int RV3ConfigNode::GetChildInts(int32_t* out, int32_t count) {
    return m_current == m_children.end() ? 0 : (*m_current)->GetValues(out, RV3ValueInt, 4, count);
}

int RV3ConfigNode::GetChildUInts(uint32_t* out, int32_t count) {
    return m_current == m_children.end() ? 0 : (*m_current)->GetValues(out, RV3ValueUInt, 4, count);
}

int RV3ConfigNode::GetChildShorts(int16_t* out, int32_t count) {
    return m_current == m_children.end() ? 0 : (*m_current)->GetValues(out, RV3ValueShort, 2, count);
}

int RV3ConfigNode::GetChildFloats(float* out, int32_t count) {
    return m_current == m_children.end() ? 0 : (*m_current)->GetValues(out, RV3ValueFloat, 4, count);
}

int RV3ConfigNode::GetChildEntityType(RV3EntityTypeKey& out) {
    if (m_current == m_children.end()) return 0;
    RV3ConfigNode& child = **m_current;
    child.Rewind();
    if (!child.FindChild("type")) {
        // A "class" without a "type" is an inline definition of an anonymous type.
        child.Rewind();
        RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
        if (child.FindChild("class") && entities) {
            if (const RV3EntityTypeKey* key = entities->LoadEntityType(&child, true)) {
                out = *key;
                return 1;
            }
        }
    }
    std::string className;
    std::string typeName;
    Scan("%s %s", &className, &typeName);
    if (className.empty() || typeName.empty()) return 0;
    out.className = std::move(className);
    out.typeName = std::move(typeName);
    return 1;
}

int RV3ConfigNode::GetChildColor(float out[4]) {
    if (m_current == m_children.end()) return 0;
    std::string text;
    (*m_current)->GetValues(&text, RV3ValueString, 4, 1);
    if (!text.empty() && text[0] == '#') {
        RV3Color color;
        color.Parse(text);
        out[0] = color.red;
        out[1] = color.green;
        out[2] = color.blue;
        out[3] = color.alpha;
        return 1;
    }
    for (int i = 0; i < 4; ++i) out[i] = 1.0f;
    GetChildFloats(out, 4);
    return 1;
}

int RV3ConfigNode::GetChildExpressions(std::unique_ptr<RV3ExpressionNode>* out, int32_t count) {
    if (m_current == m_children.end()) return 0;
    if (!m_app || !m_app->GetExpressionManager()) return 0;
    RV3ConfigNode& child = **m_current;
    int32_t produced = 0;
    if (child.ValueCount() > 0) {
        for (; produced < count; ++produced) {
            std::string text;
            if (!child.GetValueAt(produced, &text, RV3ValueString, 4)) ThrowExpectedExpressions(count, produced);
            CompileExpression(text, out[produced]);
        }
    } else {
        for (const auto& grandchild : child.m_children) {
            if (produced >= count) break;
            std::string text;
            if (!grandchild->GetValues(&text, RV3ValueString, 4, 1)) ThrowExpectedExpressions(count, produced);
            CompileExpression(text, out[produced++]);
        }
    }
    if (produced < count) ThrowExpectedExpressions(count, produced);
    return 1;
}

bool RV3ConfigNode::HasChildren() const { return !m_children.empty(); }

RV3ConfigNode* RV3ConfigNode::CurrentChild() const {
    return m_current == m_children.end() ? nullptr : m_current->get();
}

std::unique_ptr<RV3ConfigNode> RV3ConfigNode::TakeCurrentChild() {
    if (m_current == m_children.end()) return nullptr;
    const auto following = std::next(m_current);
    std::unique_ptr<RV3ConfigNode> child = std::move(*m_current);
    m_nameIndex.reset();
    m_children.erase(m_current);
    m_current = m_next = following;
    child->m_parent = nullptr;
    return child;
}

int RV3ConfigNode::AddChild(std::unique_ptr<RV3ConfigNode> child) {
    if (!child) return 0;
    child->m_parent = this;
    m_children.push_back(std::move(child));
    if (m_nameIndex) {
        RV3ConfigNode& added = *m_children.back();
        added.m_indexPosition = m_nameIndex->children.size();
        m_nameIndex->children.push_back(std::prev(m_children.end()));
        m_nameIndex->places[added.m_name].push_back(added.m_indexPosition);
    }
    return 1;
}

void RV3ConfigNode::Rewind() { m_current = m_next = m_children.begin(); }

int RV3ConfigNode::FindChild(std::string_view name) {
    const std::string wanted = rv3cfg::Lowered(std::string(name));
    if (!wanted.empty() && m_children.size() >= kIndexedChildren) return FindIndexedChild(wanted);
    for (m_current = m_next; m_current != m_children.end(); ++m_current) {
        if (wanted.empty() || (*m_current)->m_name == wanted) {
            m_next = std::next(m_current);
            return 1;
        }
    }
    m_next = m_children.end();
    return 0;
}

int RV3ConfigNode::FindIndexedChild(const std::string& wanted) {
    NameIndex& index = Index();
    const std::size_t from = m_next == m_children.end() ? index.children.size() : (*m_next)->m_indexPosition;
    const auto places = index.places.find(wanted);
    if (places != index.places.end()) {
        const auto place = std::lower_bound(places->second.begin(), places->second.end(), from);
        if (place != places->second.end()) {
            m_current = index.children[*place];
            m_next = std::next(m_current);
            return 1;
        }
    }
    m_current = m_next = m_children.end();
    return 0;
}

RV3ConfigNode::NameIndex& RV3ConfigNode::Index() {
    if (m_nameIndex) return *m_nameIndex;
    m_nameIndex = std::make_unique<NameIndex>();
    m_nameIndex->children.reserve(m_children.size());
    for (auto child = m_children.begin(); child != m_children.end(); ++child) {
        (*child)->m_indexPosition = m_nameIndex->children.size();
        m_nameIndex->children.push_back(child);
        m_nameIndex->places[(*child)->m_name].push_back((*child)->m_indexPosition);
    }
    return *m_nameIndex;
}

int32_t RV3ConfigNode::CountChildren(std::string_view name) const {
    int32_t count = 0;
    for (const auto& child : m_children)
        if (rv3cfg::EqualsNoCase(child->m_name, name)) ++count;
    return count;
}

std::string RV3ConfigNode::GetAttribute(std::string_view name) const {
    for (const RV3ConfigAttribute& attribute : m_attributes)
        if (rv3cfg::EqualsNoCase(attribute.name, name)) return attribute.value;
    return std::string();
}

std::string RV3ConfigNode::GetAttributeById(int32_t keyId) const {
    for (const RV3ConfigAttribute& attribute : m_attributes)
        if (attribute.keyId == keyId) return attribute.value;
    return std::string();
}

int RV3ConfigNode::GetAttributeAsData(std::string_view name, void* out, int32_t kind) const {
    for (const RV3ConfigAttribute& attribute : m_attributes)
        if (rv3cfg::EqualsNoCase(attribute.name, name))
            return ParseTypedXMLValue(out, kind, &attribute.value, RV3ValueString) ? 1 : 0;
    return 0;
}

void RV3ConfigNode::AddAttribute(RV3ConfigAttribute attribute) { m_attributes.push_back(std::move(attribute)); }

int RV3ConfigNode::AdoptCurrentChild() {
    if (m_current == m_children.end()) return 0;
    std::unique_ptr<RV3ConfigNode> adopted = std::move(*m_current);
    m_nameIndex.reset();
    m_children.erase(m_current);
    m_children.clear();
    adopted->Rewind();
    while (adopted->FindChild("")) AddChild(adopted->TakeCurrentChild());
    m_keyId = adopted->m_keyId;
    m_name = adopted->m_name;
    Renamed();
    m_attributes.insert(m_attributes.end(), adopted->m_attributes.begin(), adopted->m_attributes.end());
    m_current = m_next = m_children.end();
    return 1;
}

int RV3ConfigNode::ScanTargets(std::string_view format, const ScanTarget* targets, std::size_t targetCount) {
    if (m_current == m_children.end()) return 0;
    RV3ConfigNode& source = **m_current;
    source.Rewind();
    const bool childMode = source.ValueCount() == 0 && source.HasChildren();
    std::size_t used = 0;
    int32_t index = 0;
    for (std::size_t at = 0; at + 1 < format.size(); ++at) {
        if (format[at] != '%') continue;
        const char letter = format[++at];
        const Conversion* conversion = FindConversion(letter);
        void* target = nullptr;
        if (conversion) {
            if (used >= targetCount || targets[used].letter != conversion->letter)
                RV3_THROW(RV3Exception, std::string("Scan argument does not fit the conversion %") + letter + ".",
                          "Entities\\RV3ConfigNode");
            target = targets[used++].pointer;
        }
        if (childMode) {
            // Every conversion takes one child, whether or not it reads it.
            if (source.m_current == source.m_children.end()) return 0;
            if (target) ScanOne(**source.m_current, true, 0, conversion->letter, target);
            source.m_current = std::next(source.m_current);
            source.m_next = source.m_current;
        } else if (target) {
            ScanOne(source, false, index, conversion->letter, target);
        }
        ++index;
    }
    return 1;
}

void RV3ConfigNode::ScanOne(RV3ConfigNode& source, bool childMode, int32_t index, char letter, void* target) const {
    const Conversion& conversion = *FindConversion(letter);
    if (letter == 'e') {
        std::string text;
        const int read = childMode ? source.GetValues(&text, RV3ValueString, 4, 1)
                                   : source.GetValueAt(index, &text, RV3ValueString, 4);
        if (read) CompileExpression(text, *static_cast<std::unique_ptr<RV3ExpressionNode>*>(target));
        return;
    }
    if (childMode)
        source.GetValues(target, conversion.kind, conversion.elementSize, 1);
    else
        source.GetValueAt(index, target, conversion.kind, conversion.elementSize);
}

bool RV3ConfigNode::CompileExpression(const std::string& text, std::unique_ptr<RV3ExpressionNode>& out) const {
    RV3ExpressionManager* expressions = m_app ? m_app->GetExpressionManager() : nullptr;
    if (!expressions) return false;
    out = expressions->CompileExpression(text);
    return true;
}
