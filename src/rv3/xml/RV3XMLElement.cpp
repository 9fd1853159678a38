/*
 * Supplies the defaults that concrete nodes override, namely typed equality that says no and casts
 * that give null, along with stream output and two cursors over a subtree. The tree walker keeps
 * one stack frame per open node, and the text iterator drives a walker, stopping at tree events
 * and non-empty texts. Both hold pointers and child positions into the live nodes, so the nodes
 * must outlive them.
 */
#include "rv3/xml/RV3XMLElement.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLMessage.h"
#include "rv3/xml/RV3XMLTextReader.h"
#include "rv3/xml/RV3XMLTextSink.h"
#include "rv3/xml/RV3XMLTree.h"

RV3XMLElement::~RV3XMLElement() = default;

// Comparing a short list with an int list ends in the int list's overload for RV3XMLShortList,
// which stays at this default, so the result is false even when the items match in value.
bool RV3XMLElement::IsEqual(const RV3XMLTree&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLAttribute&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLDoubleList&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLFloatList&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLLongList&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLIntList&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLShortList&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLBoolList&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLBool&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLDouble&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLFloat&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLLong&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLInt&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLShort&) const { return false; }
bool RV3XMLElement::IsEqual(const RV3XMLCData&) const { return false; }

bool RV3XMLElement::IsNotEqual(const RV3XMLElement& other) const { return !IsEqual(other); }

bool RV3XMLElement::IsEmpty() const { return true; }

RV3XMLDataAny* RV3XMLElement::AsDataAny() { return nullptr; }
RV3XMLCData* RV3XMLElement::AsCData() { return nullptr; }
RV3XMLShort* RV3XMLElement::AsShort() { return nullptr; }
RV3XMLInt* RV3XMLElement::AsInt() { return nullptr; }
RV3XMLLong* RV3XMLElement::AsLong() { return nullptr; }
RV3XMLFloat* RV3XMLElement::AsFloat() { return nullptr; }
RV3XMLDouble* RV3XMLElement::AsDouble() { return nullptr; }
RV3XMLBool* RV3XMLElement::AsBool() { return nullptr; }
RV3XMLListType* RV3XMLElement::AsList() { return nullptr; }
RV3XMLShortList* RV3XMLElement::AsShortList() { return nullptr; }
RV3XMLIntList* RV3XMLElement::AsIntList() { return nullptr; }
RV3XMLLongList* RV3XMLElement::AsLongList() { return nullptr; }
RV3XMLFloatList* RV3XMLElement::AsFloatList() { return nullptr; }
RV3XMLDoubleList* RV3XMLElement::AsDoubleList() { return nullptr; }
RV3XMLBoolList* RV3XMLElement::AsBoolList() { return nullptr; }
RV3XMLTree* RV3XMLElement::AsTree() { return nullptr; }
RV3XMLAttribute* RV3XMLElement::AsAttribute() { return nullptr; }

void RV3XMLElement::Write(std::ostream& out) const {
    std::streambuf* buffer = out.rdbuf();
    if (!buffer) RV3_THROW(RV3XMLException, std::string("Could not write XML text."), "RV3XMLElement");
    WriteText(*buffer);
}

void RV3XMLElement::WriteIndented(std::ostream& out, const std::string& indent, bool ownLine) const {
    std::streambuf* buffer = out.rdbuf();
    if (!buffer) RV3_THROW(RV3XMLException, std::string("Could not write XML text."), "RV3XMLElement");
    RV3XMLTextSink sink(*buffer);
    if (ownLine) {
        // Write sends its text straight to the same buffer, so the indent must leave the sink
        // first or it could land after the node.
        sink.Markup(indent);
        sink.Flush();
    }
    Write(out);
    if (ownLine) {
        sink.Markup("\n");
        sink.Flush();
    }
}

void RV3XMLElement::Parse(RV3XMLTree& element, const wchar_t* begin, const wchar_t* end) {
    RV3XMLTextReader::ReadContent(element, begin, end);
}

void RV3XMLElement::Parse(RV3XMLTree& element, const std::wstring& text) {
    Parse(element, text.data(), text.data() + text.size());
}

RV3XMLElement::TreeWalker::TreeWalker(RV3XMLElement& element) { Push(element); }

void RV3XMLElement::TreeWalker::Push(RV3XMLElement& element) {
    Frame frame{&element, {}, false, true};
    if (RV3XMLTree* tree = element.AsTree()) {
        frame.next = tree->GetChildren().begin();
        frame.hasChildren = true;
    }
    stack.push_back(frame);
}

// For a tree holding one text, the walker starts on the tree's entering event; successive calls
// give the text, the tree's leaving event and then an empty stack. A further call raises.
void RV3XMLElement::TreeWalker::Next() {
    if (stack.empty()) RV3_THROW(RV3XMLException, RV3XMLMessage(2), "RV3XMLElement");
    for (;;) {
        Frame& top = stack.back();
        if (top.hasChildren) {
            if (top.next != top.element->AsTree()->GetChildren().end()) {
                // Push may move the frames in memory, so top must not be used after it.
                Push(**top.next);
                return;
            }
            if (top.entering) {
                top.entering = false;
                return;
            }
        }
        stack.pop_back();
        if (stack.empty()) return;
        // The parent's next keeps pointing at the child until the child's frame is popped, so that
        // child must stay in the list while the walk is inside it.
        ++stack.back().next;
    }
}

// With the position at the end and entering cleared, Next pops the frame at once, so a skipped
// tree yields no leaving event.
void RV3XMLElement::TreeWalker::SkipChildren() {
    if (stack.empty()) return;
    Frame& top = stack.back();
    if (!top.hasChildren) return;
    top.next = top.element->AsTree()->GetChildren().end();
    top.entering = false;
}

bool RV3XMLElement::TreeWalker::operator==(const TreeWalker& other) const {
    if (stack.size() != other.stack.size()) return false;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Frame& a = stack[i];
        const Frame& b = other.stack[i];
        // For a childless tree the entering flag alone tells its two events apart, since next is
        // the end position in both.
        if (a.element != b.element || a.entering != b.entering || a.hasChildren != b.hasChildren) return false;
        if (a.hasChildren && a.next != b.next) return false;
    }
    return true;
}

RV3XMLElement::TextIterator::TextIterator(RV3XMLElement& element) : walker(element) {
    if (const RV3XMLDataAny* data = element.AsDataAny()) text = data->GetString();
}

bool RV3XMLElement::TextIterator::AtDataNode() const {
    const RV3XMLElement* current = walker.Current();
    return current && !current->AsTree();
}

void RV3XMLElement::TextIterator::Advance(const TreeWalker& end) {
    // Testing before the step keeps Next from being called on a finished walk, which would raise.
    while (walker != end) {
        walker.Next();
        if (walker == end) return;
        RV3XMLElement* current = walker.Current();
        if (current->AsTree()) return;
        // Nodes that hold no data or whose text is empty are passed over, leaving the old text and
        // position in place.
        if (const RV3XMLDataAny* data = current->AsDataAny()) {
            RV3StringRef next = data->GetString();
            if (!next->empty()) {
                text = std::move(next);
                position = 0;
                return;
            }
        }
    }
}

void RV3XMLElement::TextIterator::NextChar(const TreeWalker& end) {
    if (AtDataNode()) {
        // With the text "ab", the first call moves from a to b; the second reaches position 2,
        // which is the size, and goes on to the next event.
        ++position;
        if (position < text->size()) return;
    }
    Advance(end);
}

void RV3XMLElement::TextIterator::NextNode(const TreeWalker& end) {
    if (AtDataNode()) Advance(end);
}
