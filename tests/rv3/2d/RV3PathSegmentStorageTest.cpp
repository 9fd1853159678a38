/*
 * Checks that a chain of path segments survives being stored, both as binary records in an
 * RV3Buffer and as nested XML elements. The binary tests put the expected bytes together by hand,
 * compare them with what Write produces, and feed altered or shortened copies to ReadChain. The
 * XML tests bind a serializer to the chain's owning pointer, so that reading can replace or empty
 * it. The two forms differ in one rule: binary data keeps start distances exactly as stored, while
 * the XML form leaves them out and reading rebuilds them from the lengths.
 */
#include "rv3/2d/RV3PathSegmentSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using geomtest::ArcFromCentre;
using geomtest::Chain;
using geomtest::Line;
using geomtest::Raised;

using Bytes = std::vector<uint8_t>;

// Copies the bits of the float unchanged, so a hand-made record must match the written one
// exactly, with no tolerance for values such as 0.6f.
void PutFloat(Bytes& bytes, float value) {
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);  // the test host is little-endian, like the format
    bytes.insert(bytes.end(), raw, raw + 4);
}

// The direction is stored ahead of the points, although the parameters name it after them. One
// kind byte and eight floats make 33 bytes, so in a chain that begins with a line the second
// record starts at offset 33.
Bytes LineRecord(float x0, float y0, float x1, float y1, float dx, float dy, float length, float startDistance) {
    Bytes bytes{0};
    for (float f : {dx, dy, x0, y0, x1, y1, length, startDistance}) PutFloat(bytes, f);
    return bytes;
}

Bytes Written(const RV3PathSegment& chain) {
    RV3Buffer buffer;
    chain.Write(buffer);
    const uint8_t* data = buffer.GetBuffer();
    return Bytes(data, data + buffer.GetSize());
}

// Rewinds before reading, so that ReadChain starts at the first byte. Empty input skips the write
// and reaches ReadChain as a buffer without data, which the test of shortened data relies on for
// size 0.
std::unique_ptr<RV3PathSegment> ReadBytes(const Bytes& bytes) {
    RV3Buffer buffer;
    if (!bytes.empty()) buffer.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
    buffer.Seek(0, 0);
    return RV3PathSegment::ReadChain(buffer);
}

std::string Text(const RV3XMLElement& element) {
    std::ostringstream out;
    element.Write(out);
    return out.str();
}

RV3XMLTree Parse(const std::string& document) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(document);
    return tree;
}

TEST(RV3PathSegmentBinary, WritesLinesAndArcsRecordByRecord) {
    auto line = Line(0, 0, 3, 4);
    Bytes expected = LineRecord(0, 0, 3, 4, 0.6f, 0.8f, 5, 0);
    expected.push_back(0xFF);
    // 33 bytes of line record plus the end byte.
    EXPECT_EQ(34u, expected.size());
    EXPECT_EQ(expected, Written(*line));

    auto chain = Chain(Line(0, 0, 10, 0), ArcFromCentre({10, 2}, 2.0f, {10, 0}, {12, 2}, true));
    const Bytes both = Written(*chain);
    // The line takes 33 bytes and the end byte 1, which leaves 47 for the arc: the kind byte, five
    // floats (20), two flag bytes, and six floats (24) for the start, the end, the length and the
    // start distance.
    ASSERT_EQ(81u, both.size());
    EXPECT_EQ(0x02, both[33]);
    EXPECT_EQ(0xFF, both[80]);
    // The arc's flags follow its five floats; inverted y makes this arc clockwise.
    EXPECT_EQ(1, both[33 + 21]);
    EXPECT_EQ(1, both[33 + 22]);

    // The empty chain is the end byte alone.
    EXPECT_EQ(nullptr, ReadBytes({0xFF}));
}

TEST(RV3PathSegmentBinary, ReadsBackEveryFieldAndKeepsStoredStartDistances) {
    auto chain = Chain(Line(0, 0, 10, 0), ArcFromCentre({10, 2}, 2.0f, {10, 0}, {12, 2}, true), Line(12, 2, 12, 9));
    Bytes bytes = Written(*chain);
    // Start distances are taken as stored, even when the lengths disagree.
    const float stored = 100.0f;
    // The start distance is the last float of the 47-byte arc record, at offset 43 within it. It
    // becomes 100 although the line in front is only 10 long.
    std::memcpy(&bytes[33 + 43], &stored, 4);

    std::unique_ptr<RV3PathSegment> read = ReadBytes(bytes);
    ASSERT_NE(nullptr, read);
    const RV3PathSegment* arc = read->GetNext();
    ASSERT_NE(nullptr, arc);
    ASSERT_NE(nullptr, arc->GetNext());
    EXPECT_EQ(nullptr, arc->GetNext()->GetNext());
    EXPECT_EQ(read.get(), arc->GetPrev());
    EXPECT_EQ(arc, arc->GetNext()->GetPrev());

    EXPECT_EQ(RV3PathSegment::Line, read->GetSegmentType());
    EXPECT_EQ(RV3Vector(1, 0), static_cast<const RV3LineSegment&>(*read).GetDirection());
    EXPECT_EQ(100.0f, arc->GetStartDistance());
    // The third segment keeps its own stored value, about 13.14. Rebuilding from the altered arc
    // would have given about 103.14.
    EXPECT_EQ(chain->GetNext()->GetNext()->GetStartDistance(), arc->GetNext()->GetStartDistance());
    const auto& original = static_cast<const RV3ArcSegment&>(*chain->GetNext());
    const auto& copy     = static_cast<const RV3ArcSegment&>(*arc);
    EXPECT_EQ(original.GetCentre(), copy.GetCentre());
    EXPECT_EQ(original.GetRadius(), copy.GetRadius());
    EXPECT_EQ(original.GetStartAngle(), copy.GetStartAngle());
    EXPECT_EQ(original.GetEndAngle(), copy.GetEndAngle());
    EXPECT_EQ(original.IsClockwise(), copy.IsClockwise());
    EXPECT_EQ(original.IsInvertedY(), copy.IsInvertedY());
    EXPECT_EQ(original.GetEnd(), copy.GetEnd());
    // Only the sizes can match here, because the copy carries the altered start distance of 100.
    EXPECT_EQ(Written(*chain).size(), Written(*read).size());
}

TEST(RV3PathSegmentBinary, CurveKindsAreReadWithTheirBaseFieldsOnly) {
    // Kind 3 with nothing but the six base floats: start (1, 2), end (3, 4), length 2.5 and start
    // distance 7. The end byte follows directly, so a reader that expected shape data for this
    // kind would run past the record.
    Bytes bytes{3};
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 2.5f, 7.0f}) PutFloat(bytes, f);
    bytes.push_back(0xFF);
    std::unique_ptr<RV3PathSegment> spline = ReadBytes(bytes);
    ASSERT_NE(nullptr, spline);
    EXPECT_EQ(RV3PathSegment::Spline, spline->GetSegmentType());
    EXPECT_EQ(RV3Vector(3, 4), spline->GetEnd());
    EXPECT_EQ(7.0f, spline->GetStartDistance());

    // Writing them would lose their shape: refused before any byte is written.
    RV3Buffer buffer;
    auto mixed = Chain(Line(0, 0, 1, 0), std::move(spline));
    EXPECT_EQ("Path segment type 3 cannot be stored in the binary path form.", Raised([&] { mixed->Write(buffer); }));
    // The line at the front could have been written by itself. A size of 0 shows that the whole
    // chain is checked before the first record goes out.
    EXPECT_EQ(0, buffer.GetSize());
}

TEST(RV3PathSegmentBinary, RefusesUnknownKindsAndDataThatEndsEarly) {
    Bytes good = LineRecord(0, 0, 3, 4, 0.6f, 0.8f, 5, 0);
    good.push_back(0xFF);

    Bytes badFirst = good;
    badFirst[0]    = 7;
    EXPECT_EQ("Invalid path segment type found when loading path: 7.", Raised([&] { ReadBytes(badFirst); }));
    Bytes badLater = good;
    badLater[33]   = 6;
    // Cuts or pads the data to 24 bytes behind the second kind byte, the size of the six base
    // floats. The error is then about the kind and not about data that ends early.
    badLater.resize(34 + 24);
    EXPECT_EQ("Invalid path segment type found when loading path: 6.", Raised([&] { ReadBytes(badLater); }));

    // Every cut, the end byte included, ends with an error instead of
    // reading made-up values without end.
    for (size_t size = 0; size < good.size(); ++size) {
        // Size 0 is no data at all; size 33 holds the complete line record and lacks just the end
        // byte, so a missing end marker does not count as the end of the chain.
        const Bytes cut(good.begin(), good.begin() + size);
        EXPECT_EQ("Unexpected end of data when loading path.", Raised([&] { ReadBytes(cut); })) << size;
    }
}

TEST(RV3PathSegmentBinary, ReadsLongChainsWithoutRecursion) {
    constexpr int kSegments = 100000;
    Bytes bytes;
    bytes.reserve(kSegments * 33 + 1);
    for (int i = 0; i < kSegments; ++i) {
        const Bytes record = LineRecord(float(i), 0, float(i + 1), 0, 1, 0, 1, float(i));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.push_back(0xFF);
    std::unique_ptr<RV3PathSegment> chain = ReadBytes(bytes);
    ASSERT_NE(nullptr, chain);
    EXPECT_FLOAT_EQ(float(kSegments), chain->LengthToEnd());
    // Whole numbers of this size are exact in a float, so the comparison needs no tolerance.
    EXPECT_EQ(float(kSegments - 1), chain->GetLast()->GetStartDistance());
}

// Nesting carries the order of the chain: each nextsegment element sits inside the element of the
// segment before it. The arc starts at (0, -2) and ends at (2, 0) as seen from its centre, hence
// the angles -1.5708 and 0 and the length 2 * pi/2 = 3.14159. No start distance appears in the
// text.
TEST(RV3PathSegmentXML, WritesEachSegmentWithItsNextSegmentInside) {
    std::unique_ptr<RV3PathSegment> chain =
        Chain(Line(0, 0, 10, 0), ArcFromCentre({10, 2}, 2.0f, {10, 0}, {12, 2}));
    RV3XMLTree root(L"brigade");
    MakeBoundSerializer(&chain).WriteElement(L"path", root);
    EXPECT_EQ(
        "<brigade><path segmenttype='l'><pt1>0 0</pt1><pt2>10 0</pt2><len>10</len><dir>1 0</dir>"
        "<nextsegment segmenttype='a'><pt1>10 0</pt1><pt2>12 2</pt2><len>3.14159</len><cntr>10 2</cntr>"
        "<rad>2</rad><ang1>-1.5708</ang1><ang2>0</ang2><invy>false</invy><clkwse>false</clkwse></nextsegment>"
        "</path></brigade>",
        Text(root));

    // An empty chain writes nothing.
    std::unique_ptr<RV3PathSegment> none;
    RV3XMLTree empty(L"brigade");
    MakeBoundSerializer(&none).WriteElement(L"path", empty);
    EXPECT_EQ("<brigade/>", Text(empty));
}

// The second text must equal the first, so reading and writing again may neither lose a field nor
// change its printed digits.
TEST(RV3PathSegmentXML, RoundTripRebuildsStartDistances) {
    std::unique_ptr<RV3PathSegment> chain =
        Chain(Line(0, 0, 10, 0), ArcFromCentre({10, 2}, 2.0f, {10, 0}, {12, 2}), Line(12, 2, 12, 7));
    RV3XMLTree root(L"r");
    MakeBoundSerializer(&chain).WriteElement(L"path", root);

    // Gives the field an old chain, to show that reading replaces it and does not append to it.
    std::unique_ptr<RV3PathSegment> read = Line(5, 5, 6, 6);  // replaced
    ASSERT_TRUE(MakeBoundSerializer(&read).ReadElement(L"path", root));
    ASSERT_NE(nullptr, read);
    std::vector<float> distances;
    for (const RV3PathSegment* g = read.get(); g; g = g->GetNext()) distances.push_back(g->GetStartDistance());
    ASSERT_EQ(3u, distances.size());
    EXPECT_EQ(0.0f, distances[0]);
    EXPECT_EQ(10.0f, distances[1]);
    // The text holds the arc's length with six digits only, so the rebuilt sum of 10 and 3.14159
    // is compared with a tolerance.
    EXPECT_NEAR(10.0f + 3.14159f, distances[2], 1e-4f);
    EXPECT_EQ(read.get(), read->GetNext()->GetPrev());

    RV3XMLTree again(L"r");
    MakeBoundSerializer(&read).WriteElement(L"path", again);
    EXPECT_EQ(Text(root), Text(again));

    // No element: the field is emptied.
    EXPECT_FALSE(MakeBoundSerializer(&read).ReadElement(L"other", root));
    // A missing element is reported by the return value, without an error, and the chain read
    // before is released.
    EXPECT_EQ(nullptr, read);
}

TEST(RV3PathSegmentXML, ReadsKindsByTheirFirstLetter) {
    struct Case {
        const char* name;
        const char* document;
        std::string error;
        int kind;
    };
    // Only the first letter decides, so 'line' reads like 'l'. A letter that names no kind fails
    // while the attribute is converted; a known kind without an XML form fails later, with its
    // number in the message. A missing attribute gives the same number as the end letter, 255,
    // which is also the value of the end byte 0xFF in the binary form.
    const Case cases[] = {
        {"full name of a line", "<p segmenttype='line'><len>10</len></p>", "", RV3PathSegment::Line},
        {"full name of an arc", "<p segmenttype='arc'><rad>2</rad></p>", "", RV3PathSegment::Arc},
        {"a letter of no kind", "<p segmenttype='x'/>", "Unknown segment type 'x.", -1},
        {"a kind without this form", "<p segmenttype='c'/>",
         "Unrecognized path segment type (1) encountered when loading path.", -1},
        {"the end letter", "<p segmenttype='e'/>",
         "Unrecognized path segment type (255) encountered when loading path.", -1},
        {"no kind at all", "<p><len>10</len></p>",
         "Unrecognized path segment type (255) encountered when loading path.", -1},
        {"an empty kind", "<p segmenttype=''/>", "<other: invalid string position>", -1},
    };
    for (const Case& c : cases) {
        const RV3XMLTree tree = Parse(c.document);
        std::unique_ptr<RV3PathSegment> chain;
        // Cases that expect success do not go through Raised. They are read below, where an
        // unexpected exception fails the test directly.
        const std::string error = c.error.empty() ? "" : Raised([&] { MakeBoundSerializer(&chain).ReadXML(tree); });
        if (!c.error.empty()) {
            EXPECT_EQ(c.error, error) << c.name;
            continue;
        }
        MakeBoundSerializer(&chain).ReadXML(tree);
        ASSERT_NE(nullptr, chain) << c.name;
        EXPECT_EQ(c.kind, chain->GetSegmentType()) << c.name;
        EXPECT_EQ(nullptr, chain->GetNext()) << c.name;
    }
}

TEST(RV3PathSegmentXML, RefusesChainsThatCannotBeWritten) {
    auto bezier = RV3PathSegment::CreateByType(RV3PathSegment::Bezier);
    std::unique_ptr<RV3PathSegment> chain = Chain(Line(0, 0, 1, 0), std::move(bezier));
    RV3XMLTree root(L"r");
    EXPECT_EQ("Unrecognized path segment type (5) encountered when loading path.",
              Raised([&] { MakeBoundSerializer(&chain).WriteXML(root); }));
    // The first segment is a line and could be written, yet the root stays empty: a failure
    // further down the chain leaves no partial element behind.
    EXPECT_EQ("<r/>", Text(root));

    // The value 9 belongs to no kind, so turning it into text must raise an error instead of
    // producing a letter that could not be read back.
    RV3PathSegment::RV3PathSegmentType unnamed = static_cast<RV3PathSegment::RV3PathSegmentType>(9);
    std::wstring text;
    EXPECT_EQ("Unknown segment type '9.", Raised([&] { MakeBoundSerializer(&unnamed).ToString(text); }));
}

TEST(RV3PathSegmentXML, RefusesSeveralNextSegments) {
    const RV3XMLTree tree = Parse(
        "<p segmenttype='l'><len>1</len>"
        "<nextsegment segmenttype='l'><len>2</len></nextsegment>"
        "<nextsegment segmenttype='l'><len>3</len></nextsegment></p>");
    // Starts with a chain in place, so that the null check at the end proves that a failed read
    // empties the field. Neither the old chain nor the part read so far remains.
    std::unique_ptr<RV3PathSegment> chain = Line(0, 0, 1, 0);
    EXPECT_EQ("Path segment has more than one next segment.",
              Raised([&] { MakeBoundSerializer(&chain).ReadXML(tree); }));
    EXPECT_EQ(nullptr, chain);
}

TEST(RV3PathSegmentXML, ReadsDeepChainsWithoutRecursionUpToALimit) {
    // One element per segment, each only naming its kind (a line of length 0).
    const size_t limit = RV3BoundSerializer<std::unique_ptr<RV3PathSegment>>::kMaxSegments;
    RV3XMLTree root(L"p");
    RV3XMLTree* element      = &root;
    RV3XMLTree* beforeDeepest = nullptr;
    // Builds one element more than allowed: the loop ends after naming the kind of element number
    // limit, counted from 0. With a limit of 2 that would be the root and two nested elements,
    // three segments in all.
    for (size_t i = 0;; ++i) {
        element->SetAttribute(L"segmenttype", new RV3XMLCData(L"l"));
        if (i == limit) break;
        auto* next = new RV3XMLTree(L"nextsegment");
        element->AddChild(next);
        beforeDeepest = element;
        element       = next;
    }

    std::unique_ptr<RV3PathSegment> chain = Line(0, 0, 1, 0);
    EXPECT_EQ("Path has too many segments.", Raised([&] { MakeBoundSerializer(&chain).ReadXML(root); }));
    EXPECT_EQ(nullptr, chain);

    // Takes the innermost element away, which leaves exactly the limit, and the same tree must now
    // be read. The pointer is fetched before EraseChild because the element is deleted here
    // afterwards.
    RV3XMLElement* deepest = beforeDeepest->GetChildren().front();
    beforeDeepest->EraseChild(beforeDeepest->GetChildren().begin());
    delete deepest;
    MakeBoundSerializer(&chain).ReadXML(root);
    ASSERT_NE(nullptr, chain);
    int count = 0;
    for (const RV3PathSegment* g = chain.get(); g; g = g->GetNext()) ++count;
    EXPECT_EQ(limit, size_t(count));
}

}  // namespace
