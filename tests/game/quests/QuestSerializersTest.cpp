// The serializer instances of the quest types: a quest object has no text
// form, reads every element of its name in order, and its type serializer
// holds no default; the world-object kind of quest data reads and writes by name.

#include <cstdlib>
#include <functional>
#include <new>

#include "QuestTestSupport.h"
#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskCountedMultiMatch.h"
#include "game/world/KVWorldObjectTypeNames.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

// Allocations on this thread while a counter is armed.
thread_local long* g_allocations = nullptr;

}  // namespace

// Replaces the allocation function of the whole test program, not just of this file, so a second
// replacement elsewhere in it would clash. The standard array and nothrow forms forward to it and
// are counted too. The overloads for over-aligned types do not and are not counted.
void* operator new(std::size_t size) {
    // Other threads have their own null pointer, so their allocations never reach a counter armed
    // here.
    if (g_allocations) ++*g_allocations;
    // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
    // one byte.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// Has to be replaced together with operator new: the memory comes from malloc, so free must
// release it.
void operator delete(void* memory) noexcept { std::free(memory); }
// The compiler may call this sized form when it knows the object's size, so it needs the same
// release.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace questtest {
namespace {

// Takes expected messages from the engine's own table, so the tests follow its wording by entry
// number and need no copy of it.
std::wstring EngineText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index)); }

using QuestSerializers = QuestTest;

// Each form that needs a text: what it raises, and what it leaves.
TEST_F(QuestSerializers, QuestObjectsHaveNoTextFormAndLeaveWhatTheFailedFormBegan) {
    // One row for each text form: call runs it on a new binder, tree, line and parameter list, and
    // left checks what these hold after the failure.
    struct Case {
        const char* form;
        std::function<void(RV3BoundSerializerABC&, RV3XMLTree&, std::wstring&, RV3ParamList&)> call;
        std::wstring expected;  // the message
        std::function<void(const RV3XMLTree&, const std::wstring&, const RV3ParamList&)> left;
    };
    const std::wstring couldNot = L"Could not serialize";
    // For the forms that fail before they change anything: no attribute, the line still "go", the
    // cursor on the first token and nothing logged.
    const auto untouched = [](const RV3XMLTree& tree, const std::wstring& line, const RV3ParamList& params) {
        EXPECT_TRUE(tree.GetAttributes().empty());
        EXPECT_EQ(line, L"go");
        EXPECT_EQ(params.GetMark().position, 0u);
        EXPECT_EQ(params.GetMark().logLength, 0u);
    };
    const Case cases[] = {
        {"ToString", [](auto& bound, auto&, auto&, auto&) { std::wstring out; bound.ToString(out); }, couldNot, untouched},
        {"FromString", [](auto& bound, auto&, auto&, auto&) { bound.FromString(RV3StringRef(L"x")); }, couldNot, untouched},
        {"WriteAttribute", [](auto& bound, auto& tree, auto&, auto&) { bound.WriteAttribute(L"a", tree); }, couldNot,
         [](const RV3XMLTree& tree, const std::wstring& line, const RV3ParamList&) {
             // The attribute is made before its text is asked for, so the failure leaves it behind
             // with an empty value.
             const RV3XMLDataAny* attribute = tree.FindAttribute(L"a");
             ASSERT_NE(attribute, nullptr);
             EXPECT_EQ(std::wstring(attribute->GetString().Get()), L"");
             EXPECT_EQ(line, L"go");
         }},
        {"ReadAttribute", [](auto& bound, auto& tree, auto&, auto&) {
             // The attribute must exist for the read to fail on its text. Without it ReadAttribute
             // just returns false, as the end of this test checks.
             tree.SetAttribute(L"a", new RV3XMLCData(L"x"));
             bound.ReadAttribute(L"a", tree);
         }, couldNot, [](const RV3XMLTree&, const std::wstring&, const RV3ParamList&) {}},
        {"WriteParam", [](auto& bound, auto&, auto& line, auto&) { bound.WriteParam(line); }, couldNot, untouched},
        {"WriteNamedParam", [](auto& bound, auto&, auto& line, auto&) { bound.WriteNamedParam(L"-s", line); }, couldNot,
         [](const RV3XMLTree&, const std::wstring& line, const RV3ParamList&) { EXPECT_EQ(line, L"go -s"); }},
        {"ReadParam on a token", [](auto& bound, auto&, auto&, auto& params) { bound.ReadParam(params); }, couldNot,
         untouched},
        {"ReadParam at the end", [](auto& bound, auto&, auto&, auto& params) {
             // Steps over the only token, so the read finds no parameter at all and fails with the
             // engine's text for that, not with the serializer's own message.
             params.SeekFrom(1);
             bound.ReadParam(params);
         }, EngineText(51), [](const RV3XMLTree&, const std::wstring&, const RV3ParamList& params) {
             EXPECT_TRUE(params.AtEnd()) << "the cursor is back where the read began";
             EXPECT_EQ(params.GetMark().logLength, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        KVQuestSubTaskCounted subtask;
        auto bound = RV3Serializer<KVQuestSubTaskCounted>().Bind(&subtask);
        RV3XMLTree tree;
        std::wstring line = L"go";
        RV3ParamList params(L"token");
        EXPECT_EQ(MessageOf([&] { c.call(bound, tree, line, params); }), ToUTF8(c.expected));
        c.left(tree, line, params);
    }
    KVQuestSubTaskCounted subtask;
    RV3XMLTree tree;
    EXPECT_FALSE(RV3Serializer<KVQuestSubTaskCounted>().Bind(&subtask).ReadAttribute(L"a", tree));
}

// ReadElement goes through the matching children in order, each read into the same object, so the
// last one wins. Fields with a default return to it before each element, while the others keep
// what an earlier element gave them.
TEST_F(QuestSerializers, ASecondElementOfTheNameResetsTheFieldsWithADefaultOnly) {
    KVQuestSubTaskCounted subtask;
    const auto parent = Parse(
        "<task><counted><name>first</name><scripthelp>help</scripthelp><optional>true</optional><numtotal>5</numtotal>"
        "</counted>text<Counted><name>other case</name></Counted><counted><name>second</name></counted></task>");
    EXPECT_TRUE(RV3Serializer<KVQuestSubTaskCounted>().Bind(&subtask).ReadElement(L"counted", *parent));
    EXPECT_EQ(subtask.name, L"second");
    EXPECT_EQ(subtask.scripthelp, L"help") << "no default: the first element's value stays";
    EXPECT_FALSE(subtask.optional) << "default false, set again before the second element";
    // The first element set 5. The second has no numtotal, so the default of 1 is back.
    EXPECT_EQ(subtask.numtotal, 1u);
    // No child has this name: the result is false and the object keeps what it had.
    EXPECT_FALSE(RV3Serializer<KVQuestSubTaskCounted>().Bind(&subtask).ReadElement(L"kill", *parent));
    EXPECT_EQ(subtask.name, L"second");
}

TEST_F(QuestSerializers, OneHandleBoundTwiceGivesTwoBindersThatLeaveTheObject) {
    auto subtask = std::make_unique<KVQuestSubTaskCounted>();
    const RV3Serializer<KVQuestSubTaskCounted> handle;
    auto first = handle.Bind(subtask.get());
    {
        // The second binder ends with this block while the first is still in use, so the write
        // below would show whether its end had taken the object or the first binder's serializer
        // along.
        auto second = handle.Bind(subtask.get());
        EXPECT_NE(&first.GetSerializer(), &second.GetSerializer());
        EXPECT_EQ(second.GetObject(), subtask.get());
    }
    subtask->name = L"kept";
    RV3XMLTree tree;
    first.WriteXML(tree);
    EXPECT_EQ(first.GetObject(), subtask.get());
    EXPECT_NE(tree.FindChild(L"name", false), nullptr);
    // The object outlives both binders and goes with its owner (ASan would see a second delete).
}

TEST_F(QuestSerializers, CopyingAQuestClassTypeSerializerAllocatesNothing) {
    long allocations = 0;
    {
        // Made before the counter is armed, so only what the copies do is counted.
        const RV3Serializer<KVQuestSubTaskCountedMultiMatch> handle;
        g_allocations = &allocations;
        {
            // Both copies also end before the counter is disarmed, so their destruction is covered
            // as well.
            RV3Serializer<KVQuestSubTaskCountedMultiMatch> copy(handle);
            RV3Serializer<KVQuestSubTaskCountedMultiMatch> another = copy;
            EXPECT_FALSE(another.HasDefault());
        }
        // Disarmed while the counter still exists, and before the handle's end and the final
        // check, either of which might allocate.
        g_allocations = nullptr;
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(QuestSerializers, TheWorldObjectKindReadsAndWritesItsNamesExactly) {
    using Type = KVWorldObject::WorldObjectType;
    Type type = Type::City;
    // Each call makes a new binder over the same variable, with WorldObj as its default.
    const auto bind = [&] { return MakeBoundSerializer(&type, Type::WorldObj); };
    EXPECT_TRUE(bind().ReadElement(L"endobjtype", *Parse("<s><endobjtype>brigade</endobjtype></s>")));
    EXPECT_EQ(type, Type::Brigade);
    EXPECT_EQ(static_cast<int>(type), KVWorldObject::kTypeBrigade);

    std::wstring expected = EngineText(13);
    // The name goes into the message as it stood in the element. Only the capital letter sets it
    // apart from the "brigade" accepted above.
    ReplaceAll(expected, L"%NAME%", L"Brigade");
    EXPECT_EQ(MessageOf([&] { bind().ReadElement(L"endobjtype", *Parse("<s><endobjtype>Brigade</endobjtype></s>")); }),
              ToUTF8(expected));
    EXPECT_EQ(type, Type::WorldObj) << "the default was taken before the name failed";

    bind().ReadElement(L"endobjtype", *Parse("<s/>"));
    EXPECT_EQ(type, Type::WorldObj);
    RV3XMLTree tree;
    bind().WriteElement(L"endobjtype", tree);
    EXPECT_TRUE(tree.GetChildren().empty()) << "worldobj is the default";

    // These kinds have no name in the table, so writing one fails with a message that carries its
    // number in place of %NUM%.
    for (Type unnamed : {Type::Habitation, Type::Turret, Type::Missile}) {
        type = unnamed;
        expected = EngineText(12);
        ReplaceAll(expected, L"%NUM%", std::to_wstring(static_cast<int>(unnamed)));
        EXPECT_EQ(MessageOf([&] { bind().WriteElement(L"endobjtype", tree); }), ToUTF8(expected));
    }
    type = Type::Depot;
    // A new tree, because the one above has been through the failed writes.
    RV3XMLTree named;
    bind().WriteElement(L"endobjtype", named);
    EXPECT_EQ(Text(named), "<><endobjtype>depot</endobjtype></>");
}

}  // namespace
}  // namespace questtest
