#pragma once
// The common node of every XML document held in memory: trees (elements),
// data nodes (character data, typed values and lists) and attribute carriers.
// A node knows the tree that adopted it (not owning) and carries its own
// links in that tree's child list; equality dispatches on both concrete
// classes, and casts answer for the node's own class only.
// Also here: the depth-first walker the writers and the page layout use, the
// position inside the character data of a subtree, and Parse, which reads
// wide markup text as element content.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "rv3/xml/RV3StringRef.h"
#include "rv3/xml/RV3XMLChildList.h"
#include "rv3/xml/RV3XMLNodePool.h"

class RV3XMLTree;
class RV3XMLAttribute;
class RV3XMLDataAny;
class RV3XMLCData;
class RV3XMLShort;
class RV3XMLInt;
class RV3XMLLong;
class RV3XMLFloat;
class RV3XMLDouble;
class RV3XMLBool;
class RV3XMLListType;
class RV3XMLShortList;
class RV3XMLIntList;
class RV3XMLLongList;
class RV3XMLFloatList;
class RV3XMLDoubleList;
class RV3XMLBoolList;

class RV3XMLElement : public RV3XMLChildLink {
public:
    class TreeWalker;
    class TextIterator;
    // A tree's children in document order, linked through the nodes; a node
    // is in at most one list. Positions stay valid while other children come
    // and go.
    using ChildList = RV3XMLChildList;

    RV3XMLElement() = default;
    virtual ~RV3XMLElement();

    // Nodes live in RV3XMLNodePool, so that the nodes of a document being
    // read lie together; new and delete keep their usual meaning.
    static void* operator new(std::size_t size) { return RV3XMLNodePool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { RV3XMLNodePool::Free(p, size); }

    // A new independent deep copy without a parent; the caller owns it.
    virtual RV3XMLElement* Clone() const = 0;
    // A new node holding this node's content, moved out where the class can;
    // the caller owns it and this node stays valid.
    virtual RV3XMLElement* CloneMove() = 0;

    // Typed equality: false here; each concrete class answers for its own type.
    virtual bool IsEqual(const RV3XMLTree& other) const;
    virtual bool IsEqual(const RV3XMLAttribute& other) const;
    virtual bool IsEqual(const RV3XMLDoubleList& other) const;
    virtual bool IsEqual(const RV3XMLFloatList& other) const;
    virtual bool IsEqual(const RV3XMLLongList& other) const;
    virtual bool IsEqual(const RV3XMLIntList& other) const;
    virtual bool IsEqual(const RV3XMLShortList& other) const;
    virtual bool IsEqual(const RV3XMLBoolList& other) const;
    virtual bool IsEqual(const RV3XMLBool& other) const;
    virtual bool IsEqual(const RV3XMLDouble& other) const;
    virtual bool IsEqual(const RV3XMLFloat& other) const;
    virtual bool IsEqual(const RV3XMLLong& other) const;
    virtual bool IsEqual(const RV3XMLInt& other) const;
    virtual bool IsEqual(const RV3XMLShort& other) const;
    virtual bool IsEqual(const RV3XMLCData& other) const;
    // Structural equality: hands this node, as its concrete type, to the
    // other node's typed overload, so nodes of different classes never match.
    virtual bool IsEqual(const RV3XMLElement& other) const = 0;
    // Negation of IsEqual.
    virtual bool IsNotEqual(const RV3XMLElement& other) const;
    // True unless the node is a tree with children.
    virtual bool IsEmpty() const;

    // Casts: the node as that class, or null.
    virtual RV3XMLDataAny* AsDataAny();
    virtual RV3XMLCData* AsCData();
    virtual RV3XMLShort* AsShort();
    virtual RV3XMLInt* AsInt();
    virtual RV3XMLLong* AsLong();
    virtual RV3XMLFloat* AsFloat();
    virtual RV3XMLDouble* AsDouble();
    virtual RV3XMLBool* AsBool();
    virtual RV3XMLListType* AsList();
    virtual RV3XMLShortList* AsShortList();
    virtual RV3XMLIntList* AsIntList();
    virtual RV3XMLLongList* AsLongList();
    virtual RV3XMLFloatList* AsFloatList();
    virtual RV3XMLDoubleList* AsDoubleList();
    virtual RV3XMLBoolList* AsBoolList();
    virtual RV3XMLTree* AsTree();
    virtual RV3XMLAttribute* AsAttribute();

    // The same casts on a constant node.
    const RV3XMLDataAny* AsDataAny() const { return Mutable()->AsDataAny(); }
    const RV3XMLCData* AsCData() const { return Mutable()->AsCData(); }
    const RV3XMLShort* AsShort() const { return Mutable()->AsShort(); }
    const RV3XMLInt* AsInt() const { return Mutable()->AsInt(); }
    const RV3XMLLong* AsLong() const { return Mutable()->AsLong(); }
    const RV3XMLFloat* AsFloat() const { return Mutable()->AsFloat(); }
    const RV3XMLDouble* AsDouble() const { return Mutable()->AsDouble(); }
    const RV3XMLBool* AsBool() const { return Mutable()->AsBool(); }
    const RV3XMLListType* AsList() const { return Mutable()->AsList(); }
    const RV3XMLShortList* AsShortList() const { return Mutable()->AsShortList(); }
    const RV3XMLIntList* AsIntList() const { return Mutable()->AsIntList(); }
    const RV3XMLLongList* AsLongList() const { return Mutable()->AsLongList(); }
    const RV3XMLFloatList* AsFloatList() const { return Mutable()->AsFloatList(); }
    const RV3XMLDoubleList* AsDoubleList() const { return Mutable()->AsDoubleList(); }
    const RV3XMLBoolList* AsBoolList() const { return Mutable()->AsBoolList(); }
    const RV3XMLTree* AsTree() const { return Mutable()->AsTree(); }
    const RV3XMLAttribute* AsAttribute() const { return Mutable()->AsAttribute(); }

    // Writes the node as compact UTF-8 XML into the stream's buffer.
    virtual void Write(std::ostream& out) const;
    // Writes the node as compact UTF-8 XML; a failed write raises RV3XMLException.
    virtual void WriteText(std::streambuf& out) const = 0;
    // With ownLine: indent, the node and a line feed; otherwise the node alone.
    virtual void WriteIndented(std::ostream& out, const std::string& indent, bool ownLine) const;

    // The tree that adopted this node, or null.
    RV3XMLTree* GetParent() const { return parent; }

    // Parses wide markup (text, elements, CDATA sections, comments, processing
    // instructions) as content of element and appends the nodes to its
    // children. Malformed markup raises RV3XMLParsingException whose position
    // is the index of the character after the one that stopped the parse.
    static void Parse(RV3XMLTree& element, const wchar_t* begin, const wchar_t* end);
    static void Parse(RV3XMLTree& element, const std::wstring& text);

protected:
    // A copy is in no list and has no parent.
    RV3XMLElement(const RV3XMLElement& other) : RV3XMLChildLink(other), parent(nullptr) {}
    RV3XMLElement& operator=(const RV3XMLElement&) { return *this; }

private:
    friend class RV3XMLTree;

    RV3XMLElement* Mutable() const { return const_cast<RV3XMLElement*>(this); }

    RV3XMLTree* parent = nullptr;  // not owning
};

inline RV3XMLElement* RV3XMLChildList::ElementOf(const RV3XMLChildLink* link) noexcept {
    return static_cast<RV3XMLElement*>(const_cast<RV3XMLChildLink*>(link));
}

inline RV3XMLChildLink* RV3XMLChildList::LinkOf(RV3XMLElement* element) noexcept { return element; }

// Depth-first walk over an element's subtree: a tree yields an entering
// event, the events of its children, then a leaving event; any other node
// yields one event. The walk is over when the stack is empty.
class RV3XMLElement::TreeWalker {
public:
    using ChildPosition = ChildList::iterator;

    // An empty walker: the walk is over (serves as the end of a walk).
    TreeWalker() = default;
    // A walk that starts with the entering event of element.
    explicit TreeWalker(RV3XMLElement& element);

    // Advances to the next event; raises RV3XMLException when the walk is over.
    void Next();
    // Makes the next Next go on after the current element's subtree.
    void SkipChildren();

    // The element of the current event, or null when the walk is over.
    RV3XMLElement* Current() const { return stack.empty() ? nullptr : stack.back().element; }
    // True while entering the current element (always for non-trees).
    bool IsEntering() const { return !stack.empty() && stack.back().entering; }
    // True when the walk is over.
    bool IsDone() const { return stack.empty(); }
    // Number of open frames (the current element's depth plus one).
    std::size_t Depth() const { return stack.size(); }

    bool operator==(const TreeWalker& other) const;
    bool operator!=(const TreeWalker& other) const { return !(*this == other); }

private:
    struct Frame {
        RV3XMLElement* element;
        ChildPosition  next;         // meaningful for trees only
        bool           hasChildren;  // the element is a tree
        bool           entering;
    };
    void Push(RV3XMLElement& element);

    std::vector<Frame> stack;  // the last frame is the current event
};

// A position inside the character data of a subtree, for code that lays out
// marked-up text one character or one element event at a time. Empty texts
// are never current.
class RV3XMLElement::TextIterator {
public:
    // An iterator whose walk is over.
    TextIterator() = default;
    // Starts at the first event of element; a data node's text becomes current.
    explicit TextIterator(RV3XMLElement& element);

    // Moves to the next character, or on to the next tree event or non-empty
    // text once the current text is used up; end is an empty walker.
    void NextChar(const TreeWalker& end);
    // Skips the rest of the current text; nothing at a tree event.
    void NextNode(const TreeWalker& end);
    // The current character; meaningful while the current event is a data node.
    wchar_t CurrentChar() const { return position < text->size() ? (*text)[position] : L'\0'; }

    TreeWalker   walker;
    std::size_t  position = 0;
    RV3StringRef text;

private:
    bool AtDataNode() const;
    void Advance(const TreeWalker& end);
};
