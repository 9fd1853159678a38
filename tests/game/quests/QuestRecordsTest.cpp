// The subtasks' progress records: their saved form by kind, what they leave
// out, what reading refuses, and what a reset keeps.

#include "QuestTestSupport.h"
#include "rv3/types/RV3CommonSerializer.h"

namespace questtest {
namespace {

using QuestRecords = QuestTest;

// Reads the element into a new record and writes that record back under the tag r, so whatever the
// text returned holds has passed through the record's own fields. Every instantiation has the same
// signature, which lets the cases below keep a plain function pointer for each kind.
template <class T>
std::string RoundTrip(const std::string& element) {
    T record;
    Read(record, element);
    return Write(record, L"r");
}

TEST_F(QuestRecords, EachKindRoundTrips) {
    // The r element is left open here; a case adds its kind's own fields and the closing tag.
    const std::string full = "<r><name>o.t.s</name><complete>true</complete><completiondate>-1</completiondate>";
    struct Case {
        const char* kind;
        std::string element;
        std::string (*roundTrip)(const std::string&);
    };
    // The id 65536 does not fit in 16 bits: cut to that width it would come back as 0 and the
    // comparison would fail.
    const Case cases[] = {
        {"base", full + "</r>", &RoundTrip<KVQuestSubTaskData>},
        {"simple", full + "<accomplished>true</accomplished></r>", &RoundTrip<KVQuestSubTaskSimpleData>},
        {"capture", full + "<accomplished>false</accomplished><damage>12.5</damage></r>",
         &RoundTrip<KVQuestSubTaskCaptureData>},
        {"counted", full + "<numcompleted>4</numcompleted></r>", &RoundTrip<KVQuestSubTaskCountedData>},
        {"counted-unique",
         full + "<numcompleted>2</numcompleted><idscounted id=\"7\">true</idscounted>"
                "<idscounted id=\"65536\">true</idscounted></r>",
         &RoundTrip<KVQuestSubTaskCountedUniqueData>},
        {"incremental", full + "<progress>0.25</progress></r>", &RoundTrip<KVQuestSubTaskIncrementalData>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string once = c.roundTrip(c.element);
        // The first pass is compared as parsed trees, so the input need not be laid out exactly as
        // the writer does it. The second pass is compared as text: what the writer produced must
        // come back unchanged.
        EXPECT_TRUE(Parse(once)->IsEqual(*Parse(c.element))) << once;
        EXPECT_EQ(c.roundTrip(once), once);
    }
}

TEST_F(QuestRecords, AFreshRecordWritesItsNameAndOwnFieldOnly) {
    KVQuestSubTaskCountedData record;
    record.name = L"o.t.s";
    EXPECT_EQ(Write(record, L"r"), "<r><name>o.t.s</name><numcompleted>0</numcompleted></r>");
    // -1 differs from a fresh record's date, so it is written; a negative date does not count as
    // an absent one.
    record.completiondate = -1.0f;
    EXPECT_NE(Write(record, L"r").find("<completiondate>-1</completiondate>"), std::string::npos);
}

TEST_F(QuestRecords, ReadingRefusesANamelessRecordAndBadCountedIds) {
    struct Case {
        const char* element;
        const char* message;
    };
    // An empty name is refused like a missing one. A null message means that some error must be
    // raised, whatever its text; the two such cases are an id that is missing and an id given
    // twice.
    const Case cases[] = {
        {"<r><numcompleted>1</numcompleted></r>", "Subtask data must have a name."},
        {"<r><name></name></r>", "Subtask data must have a name."},
        {"<r><name>n</name><idscounted>true</idscounted></r>", nullptr},
        {"<r><name>n</name><idscounted id=\"3\">true</idscounted><idscounted id=\"3\">true</idscounted></r>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        KVQuestSubTaskCountedUniqueData record;
        const std::string message = MessageOf([&] { Read(record, c.element); });
        if (c.message)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_NE(message, "nothing raised");
        // The first case carries a count of 1, and the record still holds 0 after the error: the
        // name is checked before the count is stored.
        EXPECT_EQ(record.numcompleted, 0u) << "nothing read past the name";
    }
    // The map's own messages.
    KVQuestSubTaskCountedUniqueData record;
    EXPECT_NE(MessageOf([&] { Read(record, "<r><name>n</name><idscounted>true</idscounted></r>"); }).find("id"),
              std::string::npos);
    // The error for a repeated id must contain that id, here 3.
    EXPECT_NE(MessageOf([&] {
                  Read(record, "<r><name>n</name><idscounted id=\"3\">true</idscounted><idscounted id=\"3\">true</idscounted></r>");
              }).find("3"),
              std::string::npos);
}

TEST_F(QuestRecords, ResetClearsTheProgressButTheNameAndTheCountedIds) {
    KVQuestSubTaskCountedUniqueData unique;
    unique.name = L"o.t.s";
    unique.complete = true;
    unique.completiondate = 3.0f;
    unique.numcompleted = 2;
    unique.idscounted = {{1, true}, {2, true}};
    // Reset is called through the base type, so the count is cleared only if the call reaches the
    // derived record's own version.
    KVQuestSubTaskData& asBase = unique;
    asBase.Reset();
    EXPECT_EQ(unique.name, L"o.t.s");
    EXPECT_FALSE(unique.complete);
    EXPECT_EQ(unique.completiondate, 0.0f);
    EXPECT_EQ(unique.numcompleted, 0u);
    // The ids outlive the reset while the count returns to 0, so afterwards the two no longer
    // agree: two ids, none completed.
    EXPECT_EQ(unique.idscounted.size(), 2u);

    KVQuestSubTaskCaptureData capture;
    capture.accomplished = true;
    capture.damage = 5.0f;
    static_cast<KVQuestSubTaskData&>(capture).Reset();
    EXPECT_FALSE(capture.accomplished);
    EXPECT_EQ(capture.damage, 0.0f);
    KVQuestSubTaskIncrementalData incremental;
    incremental.progress = 0.5f;
    static_cast<KVQuestSubTaskData&>(incremental).Reset();
    EXPECT_EQ(incremental.progress, 0.0f);
}

TEST_F(QuestRecords, AFactoryMakesItsKindThroughTheBaseRecord) {
    // The first type is the kind that is made, the second the base through which it is handed out.
    RV3CommonSerializer<KVQuestSubTaskCountedUniqueData, KVQuestSubTaskData> factory{
        RV3Serializer<KVQuestSubTaskCountedUniqueData>()};
    std::unique_ptr<KVQuestSubTaskData> record = factory.Create();
    // Bind takes the base pointer, yet the counted ids are read too, so the factory's serializer
    // works on the full kind and not just on the base's fields.
    factory.Bind(record.get())->ReadXML(*Parse("<r><name>n</name><idscounted id=\"9\">true</idscounted></r>"));
    EXPECT_EQ(typeid(*record), typeid(KVQuestSubTaskCountedUniqueData));
    EXPECT_EQ(static_cast<KVQuestSubTaskCountedUniqueData&>(*record).idscounted.count(9), 1u);
}

}  // namespace
}  // namespace questtest
