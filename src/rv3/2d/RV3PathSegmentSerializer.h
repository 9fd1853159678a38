#pragma once
// The XML form of path chains, in which saved games carry the paths of
// brigades and trade routes. The chain is the content of one element; that
// element describes the head segment and holds the next segment as its child
// "nextsegment", of the same shape, and so on:
//
//   <path segmenttype="l">                  kind letter: l line, a arc
//     <pt1>0 0</pt1> <pt2>10 0</pt2>        start and end point
//     <len>10</len>                         length
//     <dir>1 0</dir>                        line only: direction
//     <cntr/> <rad/> <ang1/> <ang2/>        arc only: centre, radius, start
//     <invy/> <clkwse/>                     and end angle, inverted y, clockwise
//     <nextsegment segmenttype="a">...</nextsegment>
//   </path>
//
// Start distances are not stored: reading rebuilds them from the lengths,
// head at 0. Only lines and arcs have this form; any other kind raises
// "Unrecognized path segment type (%d) ..." on reading and on writing.
// Reading a saved game trusts nothing: a missing kind is refused, a segment
// may have at most one next segment, and a chain at most 20000 segments (far
// more than any path the game builds).
//
// Kind letters are written l c a s h b e (kinds 0-5 and the end value 255);
// reading looks at the low byte of the first character only, so "line" and
// "arc" read as their kinds.

#include <memory>
#include <span>
#include <string>

#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

// A segment kind as its letter.
template <>
class RV3BoundSerializer<RV3PathSegment::RV3PathSegmentType>
    : public RV3BoundSerializerBase<RV3PathSegment::RV3PathSegmentType> {
public:
    using RV3BoundSerializerBase<RV3PathSegment::RV3PathSegmentType>::RV3BoundSerializerBase;

    // A kind without a letter raises "Unknown segment type '<number>.".
    void ToString(std::wstring& out) override;
    // An unknown letter raises "Unknown segment type '<letter>."; an empty
    // text raises std::out_of_range.
    void FromString(const RV3StringRef& text) override;
};

// A line's own children, in order pt1 pt2 len dir.
template <>
class RV3BoundSerializer<RV3LineSegment> : public RV3BoundSerializerBase<RV3LineSegment> {
public:
    using RV3BoundSerializerBase<RV3LineSegment>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;

private:
    // Calls visit(name, field) for each child, in order.
    template <class Visit>
    void ForEachChild(Visit&& visit);
};

// An arc's own children, in order pt1 pt2 len cntr rad ang1 ang2 invy clkwse.
template <>
class RV3BoundSerializer<RV3ArcSegment> : public RV3BoundSerializerBase<RV3ArcSegment> {
public:
    using RV3BoundSerializerBase<RV3ArcSegment>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;

private:
    // Calls visit(name, field) for each child, in order.
    template <class Visit>
    void ForEachChild(Visit&& visit);
};

// A whole chain held by its head.
template <>
class RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>
    : public RV3BoundSerializerBase<std::unique_ptr<RV3PathSegment>> {
public:
    using RV3BoundSerializerBase<std::unique_ptr<RV3PathSegment>>::RV3BoundSerializerBase;

    // Writes the chain into tree; nothing for an empty chain.
    void WriteXML(RV3XMLTree& tree) override;
    // Releases the chain held, then reads the chain tree describes.
    void ReadXML(const RV3XMLTree& tree) override;
    // Appends a child element holding the chain; nothing for an empty chain.
    void WriteElement(const std::wstring& name, RV3XMLTree& parent) override;
    // Releases the chain held, then reads every child element of that name
    // in turn (the last one stays); true when one was found.
    bool ReadElement(const std::wstring& name, const RV3XMLTree& parent) override;
    // The same over elements gathered by name.
    bool ReadElements(std::span<const RV3XMLTree* const> elements) override;

    // The most segments a chain read from XML may have.
    static constexpr size_t kMaxSegments = 20000;
};
