#include "rv3/xml/RV3XMLName.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

TEST(RV3XMLNameTest, AssigningANameToItselfKeepsIt) {
    // Covers the counted and the lasting kind: the text must survive and the
    // count must stay balanced (LeakSanitizer and ASan watch the counted one).
    for (RV3XMLName name : {RV3XMLName(L"counted"), RV3XMLName::Lasting(L"lasting")}) {
        const std::wstring text = name.Get();
        RV3XMLName& self = name;
        name = self;
        EXPECT_EQ(name.Get(), text);
        RV3XMLName copy = name;
        name = RV3XMLName();
        EXPECT_EQ(copy.Get(), text);
    }
}

// The table of lasting names is the program's: tests run together in one
// process may have filled it, so sharing is checked for names it took.
TEST(RV3XMLNameTest, LastingNamesShareOneTextThatOutlivesEveryHolder) {
    const std::wstring* first = nullptr;
    {
        const RV3XMLName a = RV3XMLName::Lasting(L"garrison");
        if (a.IsLasting()) first = &a.Get();
    }
    const RV3XMLName b = RV3XMLName::Lasting(std::wstring(L"garrison"));
    EXPECT_EQ(b.Get(), L"garrison");
    if (first) {
        EXPECT_TRUE(b.IsLasting());
        EXPECT_EQ(&b.Get(), first);
    }
    EXPECT_TRUE(RV3XMLName::Lasting(L"").Get().empty());

    // Long names are never kept: each is a name of its own, still correct.
    const std::wstring longText(65, L'x');
    const RV3XMLName c = RV3XMLName::Lasting(longText);
    const RV3XMLName d = RV3XMLName::Lasting(longText);
    EXPECT_EQ(c.Get(), longText);
    EXPECT_FALSE(c.IsLasting());
    EXPECT_NE(&c.Get(), &d.Get());
}

TEST(RV3XMLNameTest, DocumentsFullOfDistinctNamesCannotGrowTheTableWithoutLimit) {
    const RV3XMLName early = RV3XMLName::Lasting(L"stockade");
    for (int i = 0; i < 5000; ++i) RV3XMLName::Lasting(L"filler" + std::to_wstring(i));
    const RV3XMLName late = RV3XMLName::Lasting(L"never-met-before");
    EXPECT_FALSE(late.IsLasting());
    EXPECT_EQ(late.Get(), L"never-met-before");
    // Names the table took before it filled stay shared.
    const RV3XMLName again = RV3XMLName::Lasting(L"stockade");
    EXPECT_EQ(again.IsLasting(), early.IsLasting());
    if (early.IsLasting()) {
        EXPECT_EQ(&again.Get(), &early.Get());
    }
}

TEST(RV3XMLNameTest, ThreadsAgreeOnLastingNames) {
    constexpr int kThreads = 4;
    std::vector<RV3XMLName> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&kept, t] {
            for (int i = 0; i < 1000; ++i) kept[t] = RV3XMLName::Lasting(L"shared-by-threads");
        });
    for (std::thread& thread : threads) thread.join();
    for (const RV3XMLName& name : kept) {
        EXPECT_EQ(name.Get(), L"shared-by-threads");
        if (kept[0].IsLasting()) {
            EXPECT_EQ(&name.Get(), &kept[0].Get());
        }
    }
}

// Trees may be built while a thread or the program ends (a destructor that
// saves a document): making a name must not rely on per-thread state that
// is already destroyed by then.
TEST(RV3XMLNameTest, NamesCanBeMadeWhileAThreadEnds) {
    std::thread([] {
        struct SavesAtExit {
            ~SavesAtExit() {
                RV3XMLTree tree(L"settings");
                tree.SetAttribute(L"made-at-thread-end", new RV3XMLCData(L"1"));
                EXPECT_EQ(RV3XMLName::Lasting(L"made-at-thread-end").Get(), L"made-at-thread-end");
            }
        };
        thread_local SavesAtExit saves;
        (void)&saves;
        // Meets names only after the object above exists, so whatever the
        // thread keeps for them would be destroyed first.
        EXPECT_EQ(RV3XMLName::Lasting(L"made-before").Get(), L"made-before");
    }).join();
}

// Both readers give the attributes of a document one key text per distinct
// name, as they do element names, and the keys still order and find by text.
TEST(RV3XMLNameTest, ReadersShareAttributeKeysBetweenElements) {
    RV3XMLTree text;
    text.LoadTextFromMemory("<army><unit id='1' kind='archer'/><unit kind='spear' id='2'/></army>");
    std::ostringstream fastInfoset;
    text.WriteFastInfoset(fastInfoset);
    std::istringstream in(fastInfoset.str());
    RV3XMLTree binary;
    binary.ReadFastInfoset(in);

    for (const RV3XMLTree* root : {&text, &binary}) {
        const RV3XMLTree& first = *root->GetChildren().front()->AsTree();
        const RV3XMLTree& second = *root->GetChildren().back()->AsTree();
        ASSERT_EQ(first.GetAttributes().size(), 2u);
        ASSERT_EQ(second.GetAttributes().size(), 2u);
        for (auto a = first.GetAttributes().begin(), b = second.GetAttributes().begin();
             a != first.GetAttributes().end(); ++a, ++b)
            EXPECT_EQ(&a->first.Get(), &b->first.Get());
        EXPECT_EQ(first.GetAttributes().begin()->first.Get(), L"id");
        EXPECT_EQ(second.FindAttribute(L"kind")->GetString().Get(), L"spear");
        EXPECT_EQ(first.GetName(), L"unit");
        EXPECT_EQ(&first.GetName(), &second.GetName());
    }
    EXPECT_TRUE(text.IsEqual(binary));
}

}  // namespace
