/*
 * Turns path text with move, line and cubic curve commands into a chain of segments, and measures
 * such a chain. ParsePathData gathers numbers and offers them to a callback after each one; a true
 * result means that they were used up. AppendPathCommand fits that scheme: it returns false until
 * the count is exactly what the command needs, then adds the segment and moves the current point.
 */
#include "rv3/2d/RV3PathData.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "rv3/2d/RV3BezierSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

constexpr int kMaxValues = 8;

bool IsCommandLetter(char c) {
    return c == 'M' || c == 'm' || c == 'L' || c == 'l' || c == 'C' || c == 'c';
}

bool IsNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The value of a gathered number: the longest prefix that reads as a decimal
// number (independent of the locale), 0 when there is none, as atof would.
float NumberValue(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return static_cast<float>(value);
}

void Append(RV3PathChainBuilder& chain, std::unique_ptr<RV3PathSegment> segment) {
    // The raw pointer is taken before the move empties segment, so that last can point at the new
    // tail.
    RV3PathSegment* added = segment.get();
    if (!chain.head) {
        chain.head = std::move(segment);
    } else {
        // A chain handed in without its end is walked once, not per append.
        if (!chain.last) chain.last = chain.head->GetLast();
        chain.last->AttachNext(std::move(segment));
    }
    chain.last = added;
}

void Widen(RV3Bounds2D& bounds, const RV3Vector& p) {
    bounds.minX = std::min(bounds.minX, p.x);
    bounds.minY = std::min(bounds.minY, p.y);
    bounds.maxX = std::max(bounds.maxX, p.x);
    bounds.maxY = std::max(bounds.maxY, p.y);
}

}  // namespace

// The command stays in force after its values are used, so further pairs after one L give further
// lines. For "L30-5" the minus sign ends 30, the callback sees one value and declines, and the end
// of the text delivers 30 and -5 together.
void ParsePathData(std::string_view text, const RV3PathDataCallback& callback) {
    char command = 'M';
    RV3Vector current;
    float values[kMaxValues] = {};
    int count                = 0;
    // The whole run of a number is kept: a fixed-size buffer would either
    // overflow or silently cut digits and change the number's size.
    std::string number;

    // A lone minus sign is no number.
    const auto takeNumber = [&]() -> bool {
        const bool hasNumber = !number.empty() && number != "-";
        // Numbers beyond the eighth are dropped, which keeps the write inside the array.
        if (hasNumber && count < kMaxValues) values[count++] = NumberValue(number);
        number.clear();
        return hasNumber;
    };

    for (const char c : text) {
        if (IsCommandLetter(c)) {
            command = c;
            count   = 0;
            number.clear();
        } else if (IsNumberCharacter(c)) {
            number += c;
        } else {
            // A minus sign ends the number before it and starts a negative one.
            const bool tookNumber = takeNumber();
            if (c == '-') number = "-";
            if (tookNumber && callback(command, current, values, count)) count = 0;
        }
    }
    // The last number has no character after it to end it. The callback then runs once more even
    // if no values are left, so it must cope with a count of 0.
    takeNumber();
    callback(command, current, values, count);
}

bool AppendPathCommand(char command, RV3Vector& current, const float* values, int count,
                       RV3PathChainBuilder* chain) {
    if (!chain) return false;
    const bool relative = command == 'm' || command == 'l' || command == 'c';
    // Taken once, before current moves, so all three points of a relative curve are measured from
    // the same place. With current (10, 20), an l with 5 and -5 ends at (15, 15).
    const RV3Vector origin = relative ? current : RV3Vector();
    switch (command) {
        case 'M':
        case 'm':
            if (count != 2) return false;
            current = origin + RV3Vector(values[0], values[1]);
            return true;
        case 'L':
        case 'l': {
            if (count != 2) return false;
            const RV3Vector end = origin + RV3Vector(values[0], values[1]);
            auto line           = std::make_unique<RV3LineSegment>();
            line->SetPoints(current.x, current.y, end.x, end.y);
            Append(*chain, std::move(line));
            current = end;
            return true;
        }
        case 'C':
        case 'c': {
            if (count != 6) return false;
            const RV3Vector first  = origin + RV3Vector(values[0], values[1]);
            const RV3Vector second = origin + RV3Vector(values[2], values[3]);
            const RV3Vector end    = origin + RV3Vector(values[4], values[5]);
            auto bezier            = std::make_unique<RV3BezierSegment>();
            // Takes the end point before the second control point, unlike the order in the text.
            bezier->SetControlPoints(current, first, end, second);
            Append(*chain, std::move(bezier));
            current = end;
            return true;
        }
        default: return false;
    }
}

// Samples points along the chain, so a curve that bulges between two samples may reach slightly
// outside the result. More samples narrow the gap.
RV3Bounds2D GetChainBounds(const RV3PathSegment* head, unsigned samples) {
    if (!head) return {};
    const unsigned perSegment = std::max(samples, 1u);
    const RV3Vector& first    = head->GetStart();
    // Starts from a real point; a box of zeros would pull the origin into the bounds.
    RV3Bounds2D bounds{first.x, first.y, first.x, first.y};
    for (const RV3PathSegment* g = head; g; g = g->GetNext()) {
        const float length = g->GetLength();
        if (!(length > 0.0f)) continue;
        const float step = length / static_cast<float>(perSegment);
        for (unsigned i = 0;; ++i) {
            const float t = static_cast<float>(i) * step;
            // Stops short of the segment's end: length 8 with 4 samples visits 0, 2, 4 and 6. The
            // end point requested after the loop is added separately.
            if (!(t < length)) break;
            RV3Vector p;
            g->PointAt(t, p);
            Widen(bounds, p);
        }
    }
    RV3Vector end;
    head->GetEndPoint(end);
    Widen(bounds, end);
    return bounds;
}
