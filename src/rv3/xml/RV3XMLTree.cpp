/*
 * Keeps a tree of owned nodes and carries out building, copying, searching, comparing and writing
 * over it. Work that must go down the tree keeps its place in a vector, so nesting depth costs
 * heap instead of stack. Changes go through a few shared helpers: attribute stores end in
 * StoreAttribute, searches and renaming in WalkChildTrees, and both plain text forms in
 * WriteTextWith. Writers gather markup in a sink but let some children write to the stream
 * themselves, so the sink must be flushed before each such child and once at the end.
 */
#include "rv3/xml/RV3XMLTree.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLNodePool.h"
#include "rv3/xml/RV3XMLTextReader.h"
#include "rv3/xml/RV3XMLTextSink.h"

namespace {

// The map holds plain pointers, so the values are deleted while its entries can still be walked,
// and the entries go afterwards.
void DeleteAttributeValues(RV3XMLTree::AttributeMap& attributes) {
    for (auto& entry : attributes) delete entry.second;
    attributes.clear();
}

RV3XMLTree::AttributeMap CloneAttributes(const RV3XMLTree::AttributeMap& attributes) {
    RV3XMLTree::AttributeMap copy;
    // The source is walked in key order, so every copy belongs at the end and the hint spares a
    // search.
    for (const auto& [key, value] : attributes)
        copy.emplace_hint(copy.end(), key, static_cast<RV3XMLDataAny*>(value->Clone()));
    return copy;
}

bool AttributesEqual(const RV3XMLTree::AttributeMap& a, const RV3XMLTree::AttributeMap& b) {
    if (a.size() != b.size()) return false;
    // Both maps are sorted by key, so equal sets stand in the same order whatever order they were
    // stored in, and one parallel pass is enough. The size check above keeps j from running past
    // its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first.Get() != j->first.Get() || !i->second->IsEqual(*j->second)) return false;
    return true;
}

// Walks the child trees of a tree in pre-order without recursion: a child is
// visited before its own children, a child's subtree before its next sibling.
// visit answers true to stop the walk and false to go on; descend says
// whether the walk enters a child tree it did not stop at.
template <class Visit>
RV3XMLTree* WalkChildTrees(const RV3XMLTree& start, bool descend, Visit&& visit) {
    using Position = RV3XMLTree::ChildList::const_iterator;
    // One entry per open child list: the next child to look at and the end of that list. For
    // children A (holding x) and B the visits are A, x, B with descend set, and A, B without it.
    std::vector<std::pair<Position, Position>> stack;
    stack.emplace_back(start.GetChildren().begin(), start.GetChildren().end());
    while (!stack.empty()) {
        auto& [position, end] = stack.back();
        if (position == end) {
            stack.pop_back();
            continue;
        }
        RV3XMLElement* child = *position;
        // Advanced before the push below, which may move the stack's storage and leave position
        // and end dangling. It also marks where the walk resumes once the child's subtree is done.
        ++position;
        RV3XMLTree* tree = child->AsTree();
        if (!tree) continue;
        if (visit(*tree)) return tree;
        if (descend) stack.emplace_back(tree->GetChildren().begin(), tree->GetChildren().end());
    }
    return nullptr;
}

}  // namespace

RV3XMLTree::RV3XMLTree() = default;

RV3XMLTree::RV3XMLTree(const RV3XMLTree& other) : RV3XMLElement(other) { Assign(other); }

RV3XMLTree::RV3XMLTree(RV3XMLTree&& other) noexcept : RV3XMLElement(other) { MoveFrom(other); }

RV3XMLTree::~RV3XMLTree() { Clear(); }

void RV3XMLTree::Adopt(RV3XMLElement* node) {
    if (!node) return;
    if (RV3XMLAttribute* attribute = node->AsAttribute()) {
        // The value leaves its carrier before the carrier is deleted, since the tree owns it from
        // here on. A carrier without a value stores nothing and is still deleted.
        if (RV3XMLDataAny* value = attribute->ReleaseValue()) SetAttribute(attribute->GetName(), value);
        delete attribute;
        return;
    }
    AddChild(node);
}

void RV3XMLTree::Clear() {
    RV3XMLNodePool::Batch batch;
    // A child tree hands its own children over before it is deleted, so
    // deleting a deep document never recurses and needs no extra memory.
    while (!children.empty()) {
        RV3XMLElement* node = children.front();
        children.pop_front();
        // The grandchildren go to the front of this list, ahead of the remaining siblings: with
        // children A (holding x and y) and B, taking A leaves x, y, B. The node is then deleted
        // with an empty child list, so its own Clear finds no children to delete.
        if (RV3XMLTree* tree = node->AsTree()) children.splice(children.begin(), tree->children);
        delete node;
    }
    DeleteAttributeValues(attributes);
}

RV3XMLTree& RV3XMLTree::Assign(const RV3XMLTree& other) {
    // Without this check Clear would destroy the content about to be copied.
    if (&other == this) return *this;
    Clear();
    RV3XMLNodePool::Scope pool;
    name = other.name;
    // Copies level by level with an explicit stack; copied children are
    // pushed into the lists directly and get no parent.
    std::vector<std::pair<const RV3XMLTree*, RV3XMLTree*>> pending{{&other, this}};
    // The last pair added is taken first. That does not disturb child order, because each target's
    // list is filled completely, in source order, in a single turn.
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        for (const RV3XMLElement* child : source->children) {
            if (const RV3XMLTree* childTree = child->AsTree()) {
                RV3XMLTree* copy = new RV3XMLTree();
                copy->name = childTree->name;
                // Linked into its parent while still empty; its children and attributes follow
                // when its own pair is taken from the stack.
                target->children.push_back(copy);
                pending.emplace_back(childTree, copy);
            } else {
                target->children.push_back(child->Clone());
            }
        }
        target->attributes = CloneAttributes(source->attributes);
    }
    return *this;
}

RV3XMLTree& RV3XMLTree::MoveFrom(RV3XMLTree& other) noexcept {
    if (&other == this) return *this;
    Clear();
    name = std::move(other.name);
    // The nodes themselves change lists and nothing is cloned, so pointers to the children stay
    // valid.
    children.splice(children.end(), other.children);
    // This tree's map was emptied by Clear, so the swap leaves other without attributes.
    attributes.swap(other.attributes);
    return *this;
}

RV3XMLTree::ChildPosition RV3XMLTree::AddChild(RV3XMLElement* child) { return InsertChild(children.end(), child); }

RV3XMLTree::ChildPosition RV3XMLTree::InsertChild(ChildPosition position, RV3XMLElement* child) {
    // The insertion comes first because it raises for a child still in a list; the child's parent
    // link is then left as it was.
    const ChildPosition inserted = children.insert(position, child);
    child->parent = this;
    return inserted;
}

RV3XMLTree::ChildPosition RV3XMLTree::EraseChild(ChildPosition position) {
    if (position == children.end()) return position;
    return children.erase(position);
}

// The walk begins with the children, so this tree itself is never the answer, even when its own
// name matches.
RV3XMLTree* RV3XMLTree::FindChild(const std::wstring& childName, bool recursive) const {
    return WalkChildTrees(*this, recursive, [&](RV3XMLTree& tree) { return tree.name.Get() == childName; });
}

RV3XMLTree* RV3XMLTree::FindChildById(const std::wstring& id, bool recursive) const {
    // A tree without an "id" attribute is passed over, so searching for an empty id finds only a
    // tree that carries the attribute with empty text.
    return WalkChildTrees(*this, recursive, [&](RV3XMLTree& tree) {
        const RV3XMLDataAny* value = tree.FindAttribute(L"id");
        return value && value->GetString().Get() == id;
    });
}

RV3XMLTree& RV3XMLTree::AddChildUnderId(RV3XMLElement& element, const std::wstring& id, bool recursive) {
    // The element is moved from only once a target is found. A tree given here hands its content
    // to the new node and stays behind as an empty shell. The new node goes straight into the
    // list, without AddChild setting its parent.
    if (RV3XMLTree* target = FindChildById(id, recursive)) target->children.push_back(element.CloneMove());
    return *this;
}

RV3XMLDataAny* RV3XMLTree::FindAttribute(const std::wstring& attributeName) const {
    const auto found = attributes.find(attributeName);
    return found == attributes.end() ? nullptr : found->second;
}

RV3XMLTree::AttributeMap::const_iterator RV3XMLTree::FindAttributeEntry(const std::wstring& attributeName) const {
    return attributes.find(attributeName);
}

namespace {

// Stores value under the key equal to name, made by makeKey when there is none.
template <class Name, class MakeKey>
RV3XMLTree::AttributeMap::iterator StoreAttribute(RV3XMLTree::AttributeMap& attributes, const Name& name,
                                                  RV3XMLDataAny* value, MakeKey&& makeKey) {
    // Writers store attributes in key order, so readers mostly append.
    if (attributes.empty() || attributes.key_comp()(std::prev(attributes.end())->first, name))
        return attributes.emplace_hint(attributes.end(), makeKey(), value);
    // Finds the first key not less than name. With keys a and c, name b lands on c and goes in
    // before it, while name c lands on its equal and has its value replaced.
    auto entry = attributes.lower_bound(name);
    if (entry == attributes.end() || attributes.key_comp()(name, entry->first))
        return attributes.emplace_hint(entry, makeKey(), value);
    // Storing the pointer already held must not delete it, or the entry would be left pointing at
    // a destroyed value. On replacement the existing key stays and only the value changes.
    if (entry->second != value) {
        delete entry->second;
        attributes.ValueAt(entry) = value;
    }
    return entry;
}

void DeleteValue(RV3XMLDataAny* value) { delete value; }

}  // namespace

RV3XMLTree::AttributeMap::iterator RV3XMLTree::SetAttribute(const std::wstring& attributeName, RV3XMLDataAny* value) {
    // The key is made inside the callback, so replacing the value of an existing attribute creates
    // no new name.
    return StoreAttribute(attributes, attributeName, value, [&] { return RV3XMLName::Lasting(attributeName); });
}

RV3XMLTree::AttributeMap::iterator RV3XMLTree::SetAttribute(const RV3XMLName& attributeName, RV3XMLDataAny* value) {
    return StoreAttribute(attributes, attributeName, value, [&] { return attributeName; });
}

bool RV3XMLTree::RemoveAttribute(std::wstring_view attributeName) {
    const auto entry = attributes.find(attributeName);
    if (entry == attributes.end()) return false;
    // Deleted while the entry still gives access to it; erasing first would lose the pointer.
    delete entry->second;
    attributes.erase(entry);
    return true;
}

void RV3XMLTree::TakeAttributes(AttributeMap::value_type* entries, std::size_t count) {
    // Sorting happens only when AppendAll reports the need for it. DeleteValue is passed along to
    // dispose of the values that lose to a later one of the same name.
    if (attributes.AppendAll(entries, count)) attributes.Sort(DeleteValue);
}

void RV3XMLTree::ClearNames(const std::set<std::wstring>& names, bool recursive) {
    // The callback answers false every time, so the walk never stops early and reaches every child
    // tree in its range. This tree's own name is left alone.
    WalkChildTrees(*this, recursive, [&](RV3XMLTree& tree) {
        if (names.count(tree.name.Get())) tree.name = RV3XMLName();
        return false;
    });
}

RV3XMLTree& RV3XMLTree::LoadText(std::istream& in) {
    // Comes before the stream's buffer is looked at, so a stream without one still leaves this
    // tree without children and attributes, keeping only its name.
    Clear();
    if (std::streambuf* buffer = in.rdbuf()) RV3XMLTextReader::ReadDocument(*this, *buffer);
    return *this;
}

RV3XMLTree& RV3XMLTree::LoadTextFromMemory(const char* begin, const char* end) {
    RV3XMLTextReader::ReadDocument(*this, begin, end);
    return *this;
}

RV3XMLTree& RV3XMLTree::LoadTextFromMemory(const std::string& utf8) {
    return LoadTextFromMemory(utf8.data(), utf8.data() + utf8.size());
}

RV3XMLElement* RV3XMLTree::Clone() const { return new RV3XMLTree(*this); }

RV3XMLElement* RV3XMLTree::CloneMove() { return new RV3XMLTree(std::move(*this)); }

bool RV3XMLTree::IsEqual(const RV3XMLTree& other) const {
    // Holds the pairs of trees still to be compared. Any difference ends the whole comparison, so
    // the order in which pairs are taken does not affect the answer.
    std::vector<std::pair<const RV3XMLTree*, const RV3XMLTree*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // Equal child counts are established here, so the loop below can advance both lists while
        // testing only the first for its end.
        if (a->name.Get() != b->name.Get() || a->children.size() != b->children.size()) return false;
        if (!AttributesEqual(a->attributes, b->attributes)) return false;
        for (auto i = a->children.begin(), j = b->children.begin(); i != a->children.end(); ++i, ++j) {
            const RV3XMLTree* treeA = (*i)->AsTree();
            const RV3XMLTree* treeB = (*j)->AsTree();
            // Two trees are put off to a later turn, a tree never equals another kind of node, and
            // two other nodes are compared at once. Position counts: children a, b differ from b,
            // a.
            if (treeA && treeB) pending.emplace_back(treeA, treeB);
            else if (treeA || treeB || !(*i)->IsEqual(**j)) return false;
        }
    }
    return true;
}

// Only the type of this side is known here. Turning the call round passes a tree to other's
// virtual IsEqual, so other's own class decides how it compares with one.
bool RV3XMLTree::IsEqual(const RV3XMLElement& other) const { return other.IsEqual(*this); }

namespace {

// How the text writers give typed values: as GetString does, or exactly.
enum class Numbers { Default, Exact };

RV3StringRef ValueText(const RV3XMLDataAny& value, Numbers numbers) {
    return numbers == Numbers::Exact ? value.GetExactString() : value.GetString();
}

// Leaves the tag open: the caller adds "/>" or ">" once it knows whether children follow.
// Attributes come out in key order.
void WriteStartTag(RV3XMLTextSink& sink, const RV3XMLTree& tree, Numbers numbers = Numbers::Default) {
    sink.Markup("<");
    sink.Raw(tree.GetName());
    for (const auto& [key, value] : tree.GetAttributes()) {
        sink.Markup(" ");
        sink.Raw(key.Get());
        sink.Markup("='");
        sink.EscapedAttribute(ValueText(*value, numbers).Get());
        sink.Markup("'");
    }
}

void WriteEndTag(RV3XMLTextSink& sink, const RV3XMLTree& tree) {
    sink.Markup("</");
    sink.Raw(tree.GetName());
    sink.Markup(">");
}

// Writes a non-tree child through its own writer, after what the sink holds;
// exact typed values are written here, as their own writer would but exactly.
void WriteLeaf(RV3XMLTextSink& sink, std::streambuf& out, const RV3XMLElement& child, Numbers numbers) {
    if (const RV3XMLCData* text = child.AsCData()) {
        sink.EscapedText(text->text);
        return;
    }
    if (const RV3XMLDataAny* data = child.AsDataAny(); data && numbers == Numbers::Exact) {
        sink.Raw(data->GetExactString().Get());
        return;
    }
    // The child writes past the sink, directly to out. Markup still held in the sink, such as the
    // parent's start tag, must go first or it would land after the child's text.
    sink.Flush();
    child.WriteText(out);
}

}  // namespace

void RV3XMLTree::WriteText(std::streambuf& out) const { WriteTextWith(out, false); }

void RV3XMLTree::WriteExactText(std::streambuf& out) const { WriteTextWith(out, true); }

void RV3XMLTree::WriteTextWith(std::streambuf& out, bool exact) const {
    const Numbers numbers = exact ? Numbers::Exact : Numbers::Default;
    RV3XMLTextSink sink(out);
    using Position = ChildList::const_iterator;
    struct Frame {
        const RV3XMLTree* tree;
        Position          next;
    };
    WriteStartTag(sink, *this, numbers);
    if (children.empty()) {
        sink.Markup("/>");
        sink.Flush();
        return;
    }
    sink.Markup(">");
    // One frame per element whose start tag is written and whose end tag is still due. A childless
    // element gets no frame. For a holding text x and an empty b, the output is the start of a, x,
    // b closed in itself, then the end of a when its frame runs out.
    std::vector<Frame> stack{{this, children.begin()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.tree->children.end()) {
            WriteEndTag(sink, *top.tree);
            stack.pop_back();
            continue;
        }
        // Moved on before a frame is pushed, since the push may move the stack and invalidate top.
        const RV3XMLElement* child = *top.next++;
        const RV3XMLTree* tree = child->AsTree();
        if (!tree) {
            WriteLeaf(sink, out, *child, numbers);
            continue;
        }
        WriteStartTag(sink, *tree, numbers);
        if (tree->children.empty()) {
            sink.Markup("/>");
        } else {
            sink.Markup(">");
            stack.push_back({tree, tree->children.begin()});
        }
    }
    // Sends out the remainder below the block size, including the last end tags; a short document
    // may be written entirely here.
    sink.Flush();
}

void RV3XMLTree::WriteIndented(std::ostream& out, const std::string& indent, bool) const {
    std::streambuf* buffer = out.rdbuf();
    if (!buffer) RV3_THROW(RV3XMLException, std::string("Could not write XML text."), "RV3XMLElement");
    RV3XMLTextSink sink(*buffer);
    using Position = ChildList::const_iterator;
    struct Frame {
        const RV3XMLTree* tree;
        Position          next;
        // True when the children stand on lines of their own, so the end tag needs its own
        // indentation.
        bool              block;
    };
    std::vector<Frame> stack;
    // The indentation of depth d is the given indent plus d tabs; one text
    // serves every depth so that deep trees cost no more than their depth.
    std::string indentText = indent;
    // The text only grows, and shallower depths take a prefix of it: a two-character indent at
    // depth 3 gives five characters. The view is valid only until a later call lengthens the text,
    // so callers use or copy it at once.
    auto indentOf = [&](std::size_t depth) {
        if (indentText.size() < indent.size() + depth) indentText.resize(indent.size() + depth, '\t');
        return std::string_view(indentText).substr(0, indent.size() + depth);
    };

    // Writes the start of a tree at the given depth and opens it when
    // children follow.
    auto open = [&](const RV3XMLTree& tree, std::size_t depth) {
        sink.Markup(indentOf(depth));
        WriteStartTag(sink, tree);
        if (tree.children.empty()) {
            sink.Markup("/>\n");
            return;
        }
        sink.Markup(">");
        // A lone typed value stays on the line of its tags, as in a start tag, 5 and an end tag.
        // Two or more children, or a single child of another kind, open a block.
        const bool block = tree.children.size() > 1 || !tree.children.front()->AsDataAny();
        if (block) sink.Markup("\n");
        stack.push_back({&tree, tree.children.begin(), block});
    };

    open(*this, 0);
    while (!stack.empty()) {
        // The root's frame alone gives depth 0, so this is the depth of the tree on top and its
        // children stand one deeper.
        const std::size_t depth = stack.size() - 1;
        Frame& top = stack.back();
        if (top.next == top.tree->children.end()) {
            if (top.block) sink.Markup(indentOf(depth));
            WriteEndTag(sink, *top.tree);
            sink.Markup("\n");
            stack.pop_back();
            continue;
        }
        const RV3XMLElement* child = *top.next++;
        if (const RV3XMLTree* tree = child->AsTree()) {
            // This may push a frame and so invalidate top, which is why the loop starts over
            // straight after it.
            open(*tree, depth + 1);
            continue;
        }
        sink.Flush();
        // The child gets its own copy of the indentation, and is told whether it has siblings so
        // that it can choose between a line of its own and staying between the tags.
        child->WriteIndented(out, std::string(indentOf(depth + 1)), top.tree->children.size() > 1);
    }
    sink.Flush();
}

const std::map<std::wstring, wchar_t>& GetXMLEntityMap() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid for callers that hold on to it.
    static const std::map<std::wstring, wchar_t> entities{
        {L"quot", L'"'}, {L"apos", L'\''}, {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"nbsp", L'\u00A0'},
    };
    return entities;
}
