#pragma once
// An XML element: a name, an ordered list of owned child nodes and a map of
// owned attribute values sorted by name (code unit order, so writers never
// depend on insertion order). A tree deletes what it owns when cleared or
// destroyed; children handed back (EraseChild, ClearChildList) belong to the
// caller again.
//
// Deep documents come from outside (saved games travel between players), so
// destruction, copying, comparison, searches and writing walk the tree with
// explicit stacks instead of recursion.
//
// Large documents are millions of nodes, so the text of an element's name
// and of each attribute key is shared with every other of the same name
// (RV3XMLName), nodes and attribute arrays come from RV3XMLNodePool, and the
// child list is linked through the children themselves (RV3XMLChildList).

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "rv3/xml/RV3XMLAttributeMap.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLName.h"

class RV3XMLTree : public RV3XMLElement {
public:
    // Code unit order of the names; keys are looked up by plain text too.
    using AttributeOrder = RV3XMLAttributeMap::Order;
    using ChildList     = RV3XMLElement::ChildList;
    using ChildPosition = ChildList::iterator;
    // Keys are names, so that the attributes of a document read share one
    // text per distinct attribute name, as its elements do.
    using AttributeMap  = RV3XMLAttributeMap;

    // Empty name, no children, no attributes.
    RV3XMLTree();
    // A tree named name (null gives the empty name) taking ownership of every
    // node given: attribute carriers have their value stored under their name
    // (a later one replaces an earlier one) and are deleted; any other node
    // becomes the next child. Null nodes are skipped.
    template <class... Nodes>
        requires(std::convertible_to<Nodes, RV3XMLElement*> && ...)
    explicit RV3XMLTree(const wchar_t* name, Nodes... nodes) : RV3XMLTree() {
        if (name) this->name = RV3XMLName::Lasting(name);
        (Adopt(static_cast<RV3XMLElement*>(nodes)), ...);
    }
    // Deep copy (Assign).
    RV3XMLTree(const RV3XMLTree& other);
    // Takes other's content over (MoveFrom).
    RV3XMLTree(RV3XMLTree&& other) noexcept;
    RV3XMLTree& operator=(const RV3XMLTree& other) { return Assign(other); }
    RV3XMLTree& operator=(RV3XMLTree&& other) noexcept { return MoveFrom(other); }
    ~RV3XMLTree() override;

    // Deletes every child and attribute value; the name stays.
    void Clear();
    // Deep copy of other's name, children and attributes; the copied children
    // get no parent. Nothing when other is this tree.
    RV3XMLTree& Assign(const RV3XMLTree& other);
    // Takes other's name, children and attributes; other is left empty and
    // the children keep their parent link. Nothing when other is this tree.
    RV3XMLTree& MoveFrom(RV3XMLTree& other) noexcept;

    const std::wstring& GetName() const { return name.Get(); }
    void SetName(const std::wstring& newName) { name = RV3XMLName::Lasting(newName); }
    // Shares the text of a name other trees may carry too.
    void SetName(const RV3XMLName& newName) { name = newName; }
    ChildList& GetChildren() { return children; }
    const ChildList& GetChildren() const { return children; }
    const AttributeMap& GetAttributes() const { return attributes; }

    // Appends child and becomes its parent and owner. A child still in a
    // child list (this one or another) raises std::logic_error and stays
    // where it was.
    ChildPosition AddChild(RV3XMLElement* child);
    // Inserts child before position (the end appends); becomes parent and
    // owner. A child still in a child list raises as AddChild does.
    ChildPosition InsertChild(ChildPosition position, RV3XMLElement* child);
    // Removes the child at position without deleting it; the caller owns it.
    ChildPosition EraseChild(ChildPosition position);
    // Empties the child list without deleting the children.
    void ClearChildList() { children.clear(); }

    // The first child tree named name, pre-order with recursive set; or null.
    RV3XMLTree* FindChild(const std::wstring& childName, bool recursive) const;
    // The first child tree whose "id" attribute text is id; or null.
    RV3XMLTree* FindChildById(const std::wstring& id, bool recursive) const;
    // Appends element's CloneMove to the tree FindChildById finds; the element
    // stays with the caller. Nothing when no tree has the id.
    RV3XMLTree& AddChildUnderId(RV3XMLElement& element, const std::wstring& id, bool recursive);

    // The value stored under name, or null.
    RV3XMLDataAny* FindAttribute(const std::wstring& attributeName) const;
    // The map entry of name, or the map's end.
    AttributeMap::const_iterator FindAttributeEntry(const std::wstring& attributeName) const;
    // Stores value under name, deleting a different value stored there
    // before; the tree owns value from then on.
    AttributeMap::iterator SetAttribute(const std::wstring& attributeName, RV3XMLDataAny* value);
    // As above, the key sharing the name's text.
    AttributeMap::iterator SetAttribute(const RV3XMLName& attributeName, RV3XMLDataAny* value);
    // Deletes the value stored under name; false when there is none.
    bool RemoveAttribute(std::wstring_view attributeName);

    // For readers, which meet attributes in any order: stores the count
    // values of entries under their names after the others, as SetAttribute
    // one after the other would (of equal names the last stays, the other
    // values are deleted), sizing and ordering the attributes once. The
    // entries are left empty and the tree owns the values from then on,
    // unless it raises (out of memory): then the entries keep them.
    void TakeAttributes(AttributeMap::value_type* entries, std::size_t count);

    // Gives every child tree whose name is in names the empty name; with
    // recursive, inside every child tree too.
    void ClearNames(const std::set<std::wstring>& names, bool recursive);

    // Reads a UTF-8 text document from the stream's current position into
    // this tree (cleared first), which becomes the root element. Parse
    // errors raise RV3XMLException with line, column and nearby text counted
    // from where the document began; input that ends while an element is
    // open is such an error. The tree must have no parent.
    RV3XMLTree& LoadText(std::istream& in);
    // As LoadText over bytes in memory, without clearing the tree first.
    RV3XMLTree& LoadTextFromMemory(const char* begin, const char* end);
    RV3XMLTree& LoadTextFromMemory(const std::string& utf8);

    // Writes this tree as a complete Fast Infoset document. The stream is set
    // to raise its failure exception on a bad, failed or end-of-file state and
    // keeps that setting; octets its buffer refuses raise that exception too.
    void WriteFastInfoset(std::ostream& out) const;
    // Reads a Fast Infoset document from the stream's current position into
    // this tree (cleared first), which becomes the root element. Malformed
    // documents raise RV3Exception, input that ends early too (with the octet
    // where it ends).
    RV3XMLTree& ReadFastInfoset(std::istream& in);

    // Reads a document in either form from the stream's current position
    // into this tree (cleared first): Fast Infoset when the first two octets
    // are E0 00, text otherwise. Errors are those of the reader chosen.
    RV3XMLTree& Load(std::istream& in);
    // Opens the file and Loads it; gzip-compressed files are refused. Every
    // error becomes one RV3XMLException naming the file (entry 5 of RV3X).
    RV3XMLTree& LoadFile(const std::wstring& path);

    RV3XMLElement* Clone() const override;
    RV3XMLElement* CloneMove() override;
    using RV3XMLElement::IsEqual;
    bool IsEqual(const RV3XMLTree& other) const override;
    bool IsEqual(const RV3XMLElement& other) const override;
    bool IsEmpty() const override { return children.empty(); }
    using RV3XMLElement::AsTree;
    RV3XMLTree* AsTree() override { return this; }

    // "<name attributes/>" or "<name attributes>children</name>", no line ends.
    void WriteText(std::streambuf& out) const override;
    // The same text with every typed value in the form that reads back as the
    // same value (GetExactString): for files the program reads back itself.
    void WriteExactText(std::streambuf& out) const;
    // One element per line, children one tab deeper; ownLine is ignored.
    void WriteIndented(std::ostream& out, const std::string& indent, bool ownLine) const override;

private:
    void Adopt(RV3XMLElement* node);
    void WriteTextWith(std::streambuf& out, bool exact) const;

    RV3XMLName   name;
    ChildList    children;
    AttributeMap attributes;
};

// The named references the text reader decodes: quot, apos, amp, lt, gt, nbsp.
const std::map<std::wstring, wchar_t>& GetXMLEntityMap();
