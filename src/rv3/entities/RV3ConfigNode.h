#pragma once
// A node of a parsed configuration file (the engine's ".xnt" and ".ent"
// definitions): a name, a key id, attributes in file order, owned children
// with a cursor over them, and in the subclasses typed values
// (RV3ConfigString: strings; RV3ConfigBinary: a packed array of numbers).
// Readers walk the children with FindChild and read the current child's
// values with the typed getters or Scan.
//
// The child cursor holds two positions: the current child (read by the
// getters, CurrentChild, TakeCurrentChild and Scan) and the next position
// (where the following FindChild starts). A tree is read by one walker at a
// time, since reads move cursors.
//
// Configuration text, markup form:
//   - elements as in XML, <name attr="v">text</name> or <name/>; element
//     names are folded to lower case, attribute names keep their case and
//     are compared ignoring it; see RV3XMLTag.h for the tag grammar;
//   - an element's attribute type picks its kind: absent, "string" or
//     "stringlist" (text split at commas) a string node; "int", "uint",
//     "short", "float", "vector2d", "vector3d", "vector4d" a binary node;
//     numvals gives its count (vectors: 2, 3, 4; otherwise 1) and
//     encoding="base64" says the text is Base64 of the little-endian values;
//     without it the text is numbers separated by any byte but digits, ".",
//     "-", "x" and a-f (a space inside a number is skipped);
//   - references in character data: &lt; &gt; &amp; &apos; &com; (a comma),
//     &dbquot; (a double quote) and &#n; (one byte, signed decimal);
//   - <![CDATA[...]]> is kept as one more value as it stands; <!-- ... -->
//     is skipped; <!...> and <?...?> become nameless empty elements;
//   - <_include file="f"/> copies the top-level elements of f, parsed once
//     and cached by the entity manager; with dontcache="true" the text of f
//     is read in its place instead;
//   - a <_requires> child of a definition ("class type file") loads the file
//     that defines the type when the type is not known yet.
// A file shorter than 32 bytes is not read. A file whose first non-blank byte
// is not "<" is in the legacy form (RV3ConfigScanner.h), read into one
// element named "legacy". Included and required files come from the
// entities archive only (RV3EntityFiles.h).
//
// Elements nest at most kMaxDepth levels below the root, includes counted
// (a legacy file's braces likewise); a deeper file is refused with an
// RV3Exception that names it. Trees are built without recursion, and the
// limit keeps every walk over a tree (copies, writing, the loaders of entity
// types) well inside the stack.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rv3/entities/RV3ConfigAttribute.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/entities/RV3XMLBlock.h"

class RV3EntityHost;
class RV3ConfigScanner;
class RV3ExpressionNode;
class RV3File;
class RV3XMLTag;

class RV3ConfigNode {
public:
    using ChildList = std::list<std::unique_ptr<RV3ConfigNode>>;

    // ParseStream flags.
    static constexpr int kRequireClassOrType = 1;  // a legacy file must start with "class" or "type"
    static constexpr int kAcceptLegacyRoot = 2;    // a "legacy" element may stand in for the root
    // How many levels elements nest below the root at most.
    static constexpr int32_t kMaxDepth = 256;

    // An empty plain node (value type -1).
    RV3ConfigNode(RV3EntityHost* app, std::string name, int32_t keyId);
    // A plain node with the tag's name, key id, attributes and type word.
    RV3ConfigNode(RV3EntityHost* app, const RV3XMLTag& tag);
    // Deletes the children.
    virtual ~RV3ConfigNode();
    RV3ConfigNode(const RV3ConfigNode&) = delete;
    RV3ConfigNode& operator=(const RV3ConfigNode&) = delete;

    // Number of values: 0 for a plain node.
    virtual int32_t ValueCount() const;
    // A deep copy of the same class, values included.
    virtual std::unique_ptr<RV3ConfigNode> Clone() const;
    // Copies key id, name, value type, attributes and clones of the children
    // (never values); the cursor ends at the end.
    virtual void Assign(const RV3ConfigNode& from);
    // Points out at the values (first string, or the packed data): 1, or 0 without values.
    virtual int GetRawValues(const void*& out) const;
    // Replaces the values by parsing one run of element text: 1 on success.
    virtual int SetText(const std::string& text);
    // Appends the text unchanged as one more value (string nodes only): 1, else 0.
    virtual int AddText(const std::string& text);
    // Converts count values into out (of a value kind); 1 when all were read.
    virtual int GetValues(void* out, int32_t kind, int32_t elementSize, int32_t count) const;
    // Converts value index into out; 1 on success.
    virtual int GetValueAt(int32_t index, void* out, int32_t kind, int32_t elementSize) const;

    // count 32-bit ints of the current child; 1 when all were read.
    virtual int GetChildInts(int32_t* out, int32_t count);
    // count unsigned 32-bit ints of the current child.
    virtual int GetChildUInts(uint32_t* out, int32_t count);
    // count 16-bit ints of the current child.
    virtual int GetChildShorts(int16_t* out, int32_t count);
    // count floats of the current child.
    virtual int GetChildFloats(float* out, int32_t count);
    // The class and type named by the current child, or of the inline type it defines.
    virtual int GetChildEntityType(RV3EntityTypeKey& out);
    // A colour: "#" text, or up to four floats over 1, 1, 1, 1.
    virtual int GetChildColor(float out[4]);
    // count expressions compiled from the current child's values or its
    // children's; raises RV3Exception when fewer are there. 0 without a
    // current child or an expression manager.
    virtual int GetChildExpressions(std::unique_ptr<RV3ExpressionNode>* out, int32_t count);
    // Whether the node has children.
    virtual bool HasChildren() const;
    // The child at the cursor, or null.
    virtual RV3ConfigNode* CurrentChild() const;
    // Unlinks the child at the cursor and hands it over; the cursor moves to the following child.
    virtual std::unique_ptr<RV3ConfigNode> TakeCurrentChild();

    // Reads a whole file (markup or legacy) into this node; with a root name
    // the node takes that top-level element's place. 1 on success, else 0.
    // fileName names the file in the error for a file nested too deep.
    virtual int ParseStream(RV3File* file, const std::string& rootName, int flags,
                            const std::string& fileName = std::string());
    // Appends one child per entry of the legacy reader.
    virtual void ParseLegacyEntries(RV3ConfigScanner& reader);
    // Reads a legacy file into a child named "legacy"; 1 on success.
    virtual int ParseLegacy(RV3File& file, int flags);
    // Tokenizes and builds markup text into this node; 1.
    virtual int ParseText(const char* text, std::size_t length);
    // Appends the blocks of markup text to the queue; 0 for an unterminated comment or tag.
    virtual int Tokenize(const char* text, std::size_t length, RV3XMLBlockQueue& queue);
    // Grows the tree from the queue; this node when its end tag came, null when the queue ran out.
    virtual RV3ConfigNode* BuildFromBlocks(RV3XMLBlockQueue& queue);
    // Writes the node and its subtree as markup, attributes included.
    virtual void Write(RV3File& stream, const std::string& indent) const;
    // Writes the values as element text.
    virtual void WriteValueText(RV3File& stream) const;
    // The attributes that declare the values' kind (type, numvals, encoding).
    virtual std::string AttributeText() const;

    // Appends the child (its parent becomes this node): 1, or 0 for null.
    int AddChild(std::unique_ptr<RV3ConfigNode> child);
    // Puts both cursor positions on the first child.
    void Rewind();
    // Moves to the next child named name (lowercased first; "" matches any): 1, or 0 at the end.
    int FindChild(std::string_view name);
    // Children whose name equals ignoring ASCII case.
    int32_t CountChildren(std::string_view name) const;
    // The first attribute whose name equals ignoring ASCII case, or "".
    std::string GetAttribute(std::string_view name) const;
    // The first attribute with the key id, or "".
    std::string GetAttributeById(int32_t keyId) const;
    // The attribute converted into out (of a value kind): 0 when absent, else the conversion's result.
    int GetAttributeAsData(std::string_view name, void* out, int32_t kind) const;
    // Reads the current child into the targets, one per conversion of the
    // format: %d int32_t, %f float, %b bool, %s std::string, %8 std::wstring,
    // %e std::unique_ptr<RV3ExpressionNode> (compiled). 0 without a current child.
    template <class... Targets>
    int Scan(std::string_view format, Targets*... targets);
    // Takes the place of the current child: its name, key id and children
    // become this node's, its attributes follow this node's own; 1, or 0 at the end.
    int AdoptCurrentChild();
    // Loads the files that define the types named by "_requires" children
    // when the entity manager lacks them; 0 without application or managers.
    int ProcessRequires();
    // Appends an attribute.
    void AddAttribute(RV3ConfigAttribute attribute);

    RV3EntityHost* GetApp() const { return m_app; }
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name);
    int32_t GetKeyId() const { return m_keyId; }
    int32_t GetValueType() const { return m_valueType; }
    RV3ConfigNode* GetParent() const { return m_parent; }
    const ChildList& Children() const { return m_children; }
    const std::vector<RV3ConfigAttribute>& Attributes() const { return m_attributes; }

    // One argument of Scan: the conversion letter it serves and where it points.
    struct ScanTarget {
        char  letter;
        void* pointer;
    };
    static ScanTarget MakeScanTarget(int32_t* p) { return {'d', p}; }
    static ScanTarget MakeScanTarget(float* p) { return {'f', p}; }
    static ScanTarget MakeScanTarget(bool* p) { return {'b', p}; }
    static ScanTarget MakeScanTarget(std::string* p) { return {'s', p}; }
    static ScanTarget MakeScanTarget(std::wstring* p) { return {'8', p}; }
    static ScanTarget MakeScanTarget(std::unique_ptr<RV3ExpressionNode>* p) { return {'e', p}; }

protected:
    // Copies the tag's name, key id and attributes.
    void TakeTag(const RV3XMLTag& tag);
    // The value kind a type word gives a node (5 for absent and unknown words).
    static int32_t ValueTypeOfWord(const std::string& word);
    // Compiles text with the application's expression manager into out; false without one.
    bool CompileExpression(const std::string& text, std::unique_ptr<RV3ExpressionNode>& out) const;

    RV3EntityHost*                         m_app;  // not owned
    int32_t                         m_keyId;
    std::string                     m_name;
    int32_t                         m_valueType = -1;
    RV3ConfigNode*                  m_parent = nullptr;  // not owned
    ChildList                       m_children;
    ChildList::iterator             m_current;
    ChildList::iterator             m_next;
    std::vector<RV3ConfigAttribute> m_attributes;

private:
    // Where each name's children stand in a node of many children, so that
    // reading the keys of a definition of thousands of elements does not walk
    // them all once per key. Built at the first search by name, extended as
    // children are appended, dropped when children go or a child is renamed.
    struct NameIndex;
    static constexpr std::size_t kIndexedChildren = 32;

    // FindChild through the index.
    int FindIndexedChild(const std::string& wanted);
    // The index, built when there is none.
    NameIndex& Index();
    // Drops the parent's index after this node's name changed.
    void Renamed();

    int ScanTargets(std::string_view format, const ScanTarget* targets, std::size_t targetCount);
    // The markup text's elements grown into this node; fileName for errors.
    void ParseMarkup(const char* text, std::size_t length, const std::string& fileName);
    // BuildFromBlocks, naming fileName when the text nests too deep.
    RV3ConfigNode* BuildTree(RV3XMLBlockQueue& queue, const std::string& fileName);
    // ParseLegacy, naming fileName when the text nests too deep.
    int ReadLegacy(RV3File& file, int flags, const std::string& fileName);
    // ParseLegacyEntries, naming fileName when the blocks nest too deep.
    void BuildLegacy(RV3ConfigScanner& reader, const std::string& fileName);
    // How many ancestors the node has (0 for a root).
    int32_t Level() const;
    // Reads one Scan conversion from child (child mode) or from value index of child.
    void ScanOne(RV3ConfigNode& source, bool childMode, int32_t index, char letter, void* target) const;
    // Appends clones of the top-level elements of the file, parsed once and
    // cached; includerName (the including file) is named when they would nest too deep.
    void IncludeCached(const RV3XMLTag& tag, const std::string& includerName);
    // Tokenizes the file named by a dontcache include into the queue; nothing when it cannot be opened.
    void IncludeInline(const RV3XMLTag& tag, RV3XMLBlockQueue& queue);
    // Loads the types of one required file (the chain guard is held by the caller).
    void LoadRequiredFile(const std::string& fileName);
    // Writes this node's own attributes that the generated text does not declare.
    std::string OwnAttributeText(const std::string& generated) const;

    std::unique_ptr<NameIndex> m_nameIndex;          // null: none built, or out of date
    std::size_t                m_indexPosition = 0;  // this node's place in its parent's index
};

template <class... Targets>
int RV3ConfigNode::Scan(std::string_view format, Targets*... targets) {
    const ScanTarget list[] = {MakeScanTarget(targets)..., ScanTarget{0, nullptr}};
    return ScanTargets(format, list, sizeof...(Targets));
}
