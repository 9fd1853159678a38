#include "rv3/2d/RV3PathData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "rv3/2d/RV3BezierSegment.h"
#include "rv3/2d/RV3PathLines.h"

namespace {

using geomtest::Chain;
using geomtest::Line;
using geomtest::Near;

std::unique_ptr<RV3PathSegment> Parsed(const std::string& text) {
    RV3PathChainBuilder chain;
    ParsePathData(text, [&](char command, RV3Vector& current, const float* values, int count) {
        return AppendPathCommand(command, current, values, count, &chain);
    });
    return std::move(chain.head);
}

struct Span {
    int kind;
    RV3Vector start, end;
    float startDistance;
};

std::vector<Span> Spans(const RV3PathSegment* head) {
    std::vector<Span> spans;
    for (const RV3PathSegment* g = head; g; g = g->GetNext())
        spans.push_back({g->GetSegmentType(), g->GetStart(), g->GetEnd(), g->GetStartDistance()});
    return spans;
}

TEST(RV3PathData, BuildsChainsOfLinesAndBeziers) {
    struct Case {
        const char* text;
        std::vector<Span> spans;
    };
    const int L = RV3PathSegment::Line, B = RV3PathSegment::Bezier;
    const Case cases[] = {
        {"M 10 10 L 20 10 L 20 20", {{L, {10, 10}, {20, 10}, 0}, {L, {20, 10}, {20, 20}, 10}}},
        {"M 0 0 l 5 0 l 0 5", {{L, {0, 0}, {5, 0}, 0}, {L, {5, 0}, {5, 5}, 5}}},
        {"L 1 1 2 2", {{L, {0, 0}, {1, 1}, 0}, {L, {1, 1}, {2, 2}, 1.41421354f}}},
        {"M0,0C0,10,10,10,10,0", {{B, {0, 0}, {10, 0}, 0}}},
        {"m 1 1 m 1 1 c 0 1 1 1 1 0", {{B, {2, 2}, {3, 2}, 0}}},
        // A minus sign starts a negative number; it also ends the one before.
        {"M 0 0 L 5 -5", {{L, {0, 0}, {5, -5}, 0}}},
        {"M-1-2 L3-4", {{L, {-1, -2}, {3, -4}, 0}}},
        // A number runs into the next command letter without a separator: lost.
        {"M 5 5L 3 4", {{L, {0, 0}, {3, 4}, 0}}},
        {"M 0 0 L 1 1 2", {{L, {0, 0}, {1, 1}, 0}}},  // the lone last number does nothing
        {"M 0 0 L 1 - 1", {{L, {0, 0}, {1, 1}, 0}}},  // a minus sign alone is no number
        {"", {}},
        {"M 1 1", {}},
        {"Z 1 1 x", {}},
    };
    for (const Case& c : cases) {
        const std::vector<Span> spans = Spans(Parsed(c.text).get());
        ASSERT_EQ(c.spans.size(), spans.size()) << c.text;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(c.spans[i].kind, spans[i].kind) << c.text << " #" << i;
            EXPECT_TRUE(Near(c.spans[i].start, spans[i].start)) << c.text << " #" << i;
            EXPECT_TRUE(Near(c.spans[i].end, spans[i].end)) << c.text << " #" << i;
            EXPECT_FLOAT_EQ(c.spans[i].startDistance, spans[i].startDistance) << c.text << " #" << i;
        }
    }
}

TEST(RV3PathData, BezierLengthIsTheChord) {
    std::unique_ptr<RV3PathSegment> head = Parsed("M 0 0 C 0 10 10 10 10 0");
    ASSERT_NE(nullptr, head);
    EXPECT_FLOAT_EQ(10.0f, head->GetLength());
    RV3Vector p;
    head->PointAt(5.0f, p);
    EXPECT_TRUE(Near({5, 7.5f}, p));
    const auto& bezier = static_cast<const RV3BezierSegment&>(*head);
    EXPECT_EQ(RV3Vector(0, 10), bezier.GetFirstControl());
    EXPECT_EQ(RV3Vector(10, 10), bezier.GetSecondControl());
}

TEST(RV3PathData, HandsEveryNumberToTheCallbackAndKeepsAtMostEight) {
    struct Call {
        char command;
        int count;
        float last;
    };
    std::vector<Call> calls;
    ParsePathData("C 1 2 3 4 5 6 7 8 9 10.5\nL 12345678901234567890123456789012345678 .5.5 ", [&](char command,
                                                                                                   RV3Vector&,
                                                                                                   const float* values,
                                                                                                   int count) {
        calls.push_back({command, count, count > 0 ? values[count - 1] : -1.0f});
        return false;
    });
    ASSERT_EQ(13u, calls.size());
    EXPECT_EQ(8, calls[7].count);
    EXPECT_EQ(8.0f, calls[7].last);
    EXPECT_EQ(8, calls[9].count);  // the ninth and tenth numbers are dropped
    EXPECT_EQ(8.0f, calls[9].last);
    // A number of 38 digits is read whole, not cut to a buffer's size.
    EXPECT_EQ('L', calls[10].command);
    EXPECT_EQ(1, calls[10].count);
    EXPECT_FLOAT_EQ(1.2345678901234567890e37f, calls[10].last);
    EXPECT_FLOAT_EQ(0.5f, calls[11].last);  // ".5.5" reads as far as it is a number
    // The final call follows the end of the text.
    EXPECT_EQ(2, calls[12].count);
}

TEST(RV3PathData, AppendPathCommandRefusesWhatItCannotUse) {
    const float values[6] = {1, 2, 3, 4, 5, 6};
    RV3Vector current(7, 7);
    RV3PathChainBuilder chain;
    EXPECT_FALSE(AppendPathCommand('L', current, values, 2, nullptr));
    EXPECT_FALSE(AppendPathCommand('Q', current, values, 2, &chain));
    EXPECT_FALSE(AppendPathCommand('L', current, values, 3, &chain));
    EXPECT_FALSE(AppendPathCommand('C', current, values, 2, &chain));
    EXPECT_EQ(RV3Vector(7, 7), current);
    EXPECT_EQ(nullptr, chain.head);
    EXPECT_TRUE(AppendPathCommand('m', current, values, 2, &chain));
    EXPECT_EQ(RV3Vector(8, 9), current);
}

// Appends go behind the end the builder keeps (the chain is never walked per
// append; bench_loaders holds the figure for 400,000 segments); a chain handed
// in without its end has it found once.
TEST(RV3PathData, AppendsBehindTheEndTheBuilderKeeps) {
    RV3PathChainBuilder chain;
    chain.head = Chain(Line(0, 0, 1, 0), Line(1, 0, 2, 0));
    RV3Vector current(2, 0);
    const float step[2] = {1, 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(AppendPathCommand('l', current, step, 2, &chain));
        EXPECT_EQ(chain.head->GetLast(), chain.last);
        EXPECT_FLOAT_EQ(float(2 + i), chain.last->GetStartDistance());
    }
    EXPECT_FLOAT_EQ(5.0f, chain.head->LengthToEnd());
    EXPECT_EQ(RV3Vector(5, 0), chain.last->GetEnd());
}

TEST(RV3PathData, ChainBoundsSampleEachSegment) {
    EXPECT_EQ(0.0f, GetChainBounds(nullptr, 1).maxX);

    std::unique_ptr<RV3PathSegment> lines = Parsed("M 0 0 L 10 5 L 2 8");
    const RV3Bounds2D b = GetChainBounds(lines.get(), 1);
    EXPECT_EQ((std::vector<float>{0, 0, 10, 8}), (std::vector<float>{b.minX, b.minY, b.maxX, b.maxY}));

    // One sample per segment misses a Bezier's bulge; more samples find it.
    std::unique_ptr<RV3PathSegment> arch = Parsed("M 0 0 C 0 10 10 10 10 0");
    EXPECT_EQ(0.0f, GetChainBounds(arch.get(), 0).maxY);
    EXPECT_EQ(0.0f, GetChainBounds(arch.get(), 1).maxY);
    EXPECT_FLOAT_EQ(7.5f, GetChainBounds(arch.get(), 2).maxY);
}

TEST(RV3PathLines, DrawsTheChainInHalfUnitStepsWithinCapacity) {
    std::unique_ptr<RV3PathSegment> chain = Chain(Line(0, 0, 2, 0), Line(2, 0, 2, 1));  // length 3
    std::vector<RV3PathLineVertex> vertices(20);
    EXPECT_EQ(5u, AppendPathLines(chain.get(), vertices.data(), 10));
    EXPECT_EQ(0.0f, vertices[0].z);
    EXPECT_EQ(0.5f, vertices[1].z);  // world z is map x
    EXPECT_EQ(0.5f, vertices[1].y);  // fixed height
    EXPECT_EQ(0xFFFFFFFFu, vertices[1].colour);
    EXPECT_EQ(0.5f, vertices[9].x);  // the last sample (2, 0.5): world x is map y
    EXPECT_EQ(2.0f, vertices[9].z);

    // At most capacity - 1 lines; an empty buffer gets none.
    EXPECT_EQ(2u, AppendPathLines(chain.get(), vertices.data(), 3));
    RV3PathLineVertex untouched{};
    EXPECT_EQ(0u, AppendPathLines(chain.get(), &untouched, 0));
    EXPECT_EQ(0u, AppendPathLines(nullptr, vertices.data(), 10));
    std::unique_ptr<RV3PathSegment> tiny = Line(0, 0, 0.5f, 0);
    EXPECT_EQ(0u, AppendPathLines(tiny.get(), vertices.data(), 10));
}

}  // namespace
