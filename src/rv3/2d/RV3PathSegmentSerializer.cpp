/*
 * Stores a chain as nested XML elements: a segment's kind is an attribute, its fields are child
 * elements, and the segment behind it sits in a nextsegment child of its own element. Writing
 * checks the whole chain and then descends one element per segment; reading follows the same
 * nesting and joins the segments with AttachNext. Start distances are not stored, so reading
 * derives them from the lengths. Just lines and arcs pass in either direction.
 */
#include "rv3/2d/RV3PathSegmentSerializer.h"

#include <stdexcept>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using SegmentType = RV3PathSegment::RV3PathSegmentType;

struct KindLetter {
    SegmentType kind;
    wchar_t     letter;
};

// Searched both ways, kind to letter and letter to kind. It covers more than the reader accepts:
// c, s, h, b and e parse here and are refused later in ReadSegment.
constexpr KindLetter kKindLetters[] = {
    {RV3PathSegment::Line, L'l'},    {RV3PathSegment::Curve, L'c'},  {RV3PathSegment::Arc, L'a'},
    {RV3PathSegment::Spline, L's'},  {RV3PathSegment::Hermite, L'h'}, {RV3PathSegment::Bezier, L'b'},
    {RV3PathSegment::End, L'e'},
};

const wchar_t kNextSegment[] = L"nextsegment";

[[noreturn]] void ThrowUnrecognized(int kind) {
    RV3_THROW(RV3Exception,
              FormatWString(L"Unrecognized path segment type (%d) encountered when loading path.", kind),
              "2d\\RV3PathSegment");
}

[[noreturn]] void ThrowChainError(const char* message) {
    RV3_THROW(RV3Exception, std::string(message), "2d\\RV3PathSegment");
}

// The one "nextsegment" child of element, or null; several are refused,
// since only one of them could become the rest of the chain.
const RV3XMLTree* NextSegmentElement(const RV3XMLTree& element) {
    const RV3XMLTree* found = nullptr;
    for (const RV3XMLElement* child : element.GetChildren()) {
        const RV3XMLTree* tree = child->AsTree();
        if (!tree || tree->GetName() != kNextSegment) continue;
        if (found) ThrowChainError("Path segment has more than one next segment.");
        found = tree;
    }
    return found;
}

std::unique_ptr<RV3PathSegment> ReadSegment(const RV3XMLTree& element) {
    // A missing kind attribute leaves the end value, which no segment has.
    SegmentType kind = RV3PathSegment::End;
    MakeBoundSerializer(&kind).ReadAttributeNotify(L"segmenttype", element);
    if (kind == RV3PathSegment::Line) {
        auto line = std::make_unique<RV3LineSegment>();
        MakeBoundSerializer(line.get()).ReadXMLNotify(element);
        return line;
    }
    if (kind == RV3PathSegment::Arc) {
        auto arc = std::make_unique<RV3ArcSegment>();
        MakeBoundSerializer(arc.get()).ReadXMLNotify(element);
        return arc;
    }
    ThrowUnrecognized(kind);
}

// The else branch takes the segment for an arc without a test, so WriteXML must have refused other
// kinds before calling. A new kind needs a branch here as well as in that check and in
// ReadSegment.
void WriteSegment(const RV3PathSegment& segment, RV3XMLTree& element) {
    SegmentType kind = segment.GetSegmentType();
    MakeBoundSerializer(&kind).WriteAttributeNotify(L"segmenttype", element);
    if (kind == RV3PathSegment::Line)
        MakeBoundSerializer(const_cast<RV3LineSegment*>(static_cast<const RV3LineSegment*>(&segment)))
            .WriteXMLNotify(element);
    else
        MakeBoundSerializer(const_cast<RV3ArcSegment*>(static_cast<const RV3ArcSegment*>(&segment)))
            .WriteXMLNotify(element);
}

// A field visitor that writes each field as a child element of tree.
auto ElementWriter(RV3XMLTree& tree) {
    // Holds tree by reference, so the visitor must not outlive it; the callers use it up within
    // one ForEachChild call.
    return [&tree](const wchar_t* name, auto& field) { MakeBoundSerializer(&field).WriteElementNotify(name, tree); };
}

// A field visitor that reads each field from its child element of tree.
auto ElementReader(const RV3XMLTree& tree) {
    return [&tree](const wchar_t* name, auto& field) { MakeBoundSerializer(&field).ReadElementNotify(name, tree); };
}

}  // namespace

void RV3BoundSerializer<SegmentType>::ToString(std::wstring& out) {
    for (const KindLetter& entry : kKindLetters) {
        if (entry.kind == *m_value) {
            out.assign(1, entry.letter);
            return;
        }
    }
    RV3_THROW(RV3Exception, L"Unknown segment type '" + std::to_wstring(int(*m_value)) + L".",
              "2d\\RV3PathSegment");
}

void RV3BoundSerializer<SegmentType>::FromString(const RV3StringRef& text) {
    const std::wstring_view value = text.Get();
    // Empty text has no first character and raises std::out_of_range, not the RV3Exception of an
    // unknown letter.
    if (value.empty()) throw std::out_of_range("invalid string position");
    // Just the low byte of the first character is compared, so the text "line" reads the same as
    // "l".
    const wchar_t letter = static_cast<wchar_t>(value[0] & 0xFF);
    for (const KindLetter& entry : kKindLetters) {
        if (entry.letter == letter) {
            *m_value = entry.kind;
            return;
        }
    }
    RV3_THROW(RV3Exception, L"Unknown segment type '" + std::wstring(1, letter) + L".", "2d\\RV3PathSegment");
}

// The one list of child elements for both reading and writing, so the two cannot drift apart. The
// names are part of the stored form, so renaming one breaks the match with existing data.
template <class Visit>
void RV3BoundSerializer<RV3LineSegment>::ForEachChild(Visit&& visit) {
    visit(L"pt1", m_value->m_start);
    visit(L"pt2", m_value->m_end);
    visit(L"len", m_value->m_length);
    visit(L"dir", m_value->m_direction);
}

void RV3BoundSerializer<RV3LineSegment>::WriteXML(RV3XMLTree& tree) {
    ForEachChild(ElementWriter(tree));
}

void RV3BoundSerializer<RV3LineSegment>::ReadXML(const RV3XMLTree& tree) {
    ForEachChild(ElementReader(tree));
}

template <class Visit>
void RV3BoundSerializer<RV3ArcSegment>::ForEachChild(Visit&& visit) {
    visit(L"pt1", m_value->m_start);
    visit(L"pt2", m_value->m_end);
    visit(L"len", m_value->m_length);
    visit(L"cntr", m_value->m_centre);
    visit(L"rad", m_value->m_radius);
    visit(L"ang1", m_value->m_startAngle);
    visit(L"ang2", m_value->m_endAngle);
    visit(L"invy", m_value->m_invertedY);
    visit(L"clkwse", m_value->m_clockwise);
}

void RV3BoundSerializer<RV3ArcSegment>::WriteXML(RV3XMLTree& tree) {
    ForEachChild(ElementWriter(tree));
}

void RV3BoundSerializer<RV3ArcSegment>::ReadXML(const RV3XMLTree& tree) {
    ForEachChild(ElementReader(tree));
}

void RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>::WriteXML(RV3XMLTree& tree) {
    // Checked before anything is written, so a refused chain leaves no part behind.
    for (const RV3PathSegment* g = m_value->get(); g; g = g->GetNext()) {
        const SegmentType kind = g->GetSegmentType();
        if (kind != RV3PathSegment::Line && kind != RV3PathSegment::Arc) ThrowUnrecognized(kind);
    }
    // A line, an arc and a line give an element marked l, holding a nextsegment marked a, holding
    // a nextsegment marked l. An empty chain writes nothing.
    RV3XMLTree* element = &tree;
    for (const RV3PathSegment* g = m_value->get(); g; g = g->GetNext()) {
        WriteSegment(*g, *element);
        if (!g->GetNext()) break;
        auto* next = new RV3XMLTree();
        element->AddChild(next);
        next->SetName(kNextSegment);
        element = next;
    }
}

void RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>::ReadXML(const RV3XMLTree& tree) {
    m_value->reset();
    // Built in a local, so an exception midway releases the segments read so far and leaves the
    // bound pointer null.
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment* last = nullptr;
    size_t segments      = 0;
    for (const RV3XMLTree* element = &tree; element; element = NextSegmentElement(*element)) {
        if (++segments > kMaxSegments) ThrowChainError("Path has too many segments.");
        std::unique_ptr<RV3PathSegment> segment = ReadSegment(*element);
        if (!head) {
            head = std::move(segment);
            last = head.get();
        } else {
            // AttachNext puts the new segment at the start plus length of the one before: lengths
            // 3, 4 and 2 give starts 0, 3 and 7. Its answer is the new last segment, so no append
            // walks the chain from the head.
            last = last->AttachNext(std::move(segment));
        }
    }
    *m_value = std::move(head);
}

void RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>::WriteElement(const std::wstring& name, RV3XMLTree& parent) {
    // A null chain leaves no element, which ReadElement turns back into a null chain and the
    // answer false.
    if (!*m_value) return;
    auto* child = new RV3XMLTree();
    parent.AddChild(child);
    WriteXML(*child);
    child->SetName(name);
}

bool RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>::ReadElement(const std::wstring& name,
                                                                      const RV3XMLTree& parent) {
    m_value->reset();
    bool read = false;
    for (const RV3XMLElement* child : parent.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element || element->GetName() != name) continue;
        // Each match replaces the chain before it, so the last one counts, though an earlier bad
        // one still raises.
        ReadXML(*element);
        read = true;
    }
    return read;
}

bool RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>::ReadElements(std::span<const RV3XMLTree* const> elements) {
    m_value->reset();
    // As in ReadElement the last one wins; an empty span leaves a null chain and answers false.
    for (const RV3XMLTree* element : elements) ReadXML(*element);
    return !elements.empty();
}
