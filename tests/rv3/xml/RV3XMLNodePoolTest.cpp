#include "rv3/xml/RV3XMLNodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FastInfosetTestSupport.h"
#include "platform/LargeBlock.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A document large enough that its nodes fill several pool blocks.
std::string ManyUnits(int count) {
    std::string text = "<army>";
    for (int i = 0; i < count; ++i)
        text += "<unit id='" + std::to_string(i) + "'><name>Unit " + std::to_string(i) + "</name></unit>\n";
    return text + "</army>";
}

// Takes the child at index out of tree; the caller owns it.
std::unique_ptr<RV3XMLElement> TakeChild(RV3XMLTree& tree, std::size_t index) {
    auto position = tree.GetChildren().begin();
    std::advance(position, static_cast<std::ptrdiff_t>(index));
    std::unique_ptr<RV3XMLElement> child(*position);
    tree.EraseChild(position);
    return child;
}

}  // namespace

// A node read as part of a document may be handed out and kept: it stays
// valid after the rest of the document and the thread that read it are gone.
// (Under the sanitizers, memory given back too early or never is reported.)
TEST(RV3XMLNodePoolTest, NodesTakenFromADocumentOutliveItsTreeAndThreads) {
    const std::string text = ManyUnits(4000);
    std::unique_ptr<RV3XMLTree> tree;
    std::vector<std::unique_ptr<RV3XMLElement>> kept;
    std::thread reader([&] {
        tree = std::make_unique<RV3XMLTree>();
        tree->LoadTextFromMemory(text);
        kept.push_back(TakeChild(*tree, 7998));  // the last unit; a line end follows each
        kept.push_back(TakeChild(*tree, 3000));
        kept.push_back(TakeChild(*tree, 0));
    });
    reader.join();
    std::thread deleter([&] { tree.reset(); });
    deleter.join();

    const wchar_t* const expectedIds[] = {L"3999", L"1500", L"0"};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const RV3XMLTree* unit = kept[i]->AsTree();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetName(), L"unit");
        EXPECT_EQ(unit->FindAttribute(L"id")->GetString().Get(), expectedIds[i]);
        EXPECT_EQ(unit->FindChild(L"name", false)->GetChildren().front()->AsDataAny()->GetString().Get(),
                  std::wstring(L"Unit ") + expectedIds[i]);
    }
}

// Trees read on one thread are copied, compared and deleted on others while
// every thread keeps reading: no state of a reader or of the pool leaks
// between threads.
TEST(RV3XMLNodePoolTest, ReadersOnSeveralThreadsHandTreesToEachOther) {
    const std::string text = ManyUnits(300);
    RV3XMLTree expected;
    expected.LoadTextFromMemory(text);
    const std::string binary = fitest::WriteDocument(expected);

    std::mutex lock;
    std::vector<std::unique_ptr<RV3XMLTree>> handedOver;
    std::vector<std::thread> workers;
    std::vector<int> mismatches(4, 0);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < 12; ++round) {
                auto tree = std::make_unique<RV3XMLTree>();
                if ((round + w) % 2 == 0) {
                    tree->LoadTextFromMemory(text);
                } else {
                    std::istringstream in(binary);
                    tree->ReadFastInfoset(in);
                    tree = std::make_unique<RV3XMLTree>(*tree);  // copies are cut from the pool too
                }
                std::unique_ptr<RV3XMLTree> other;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    handedOver.push_back(std::move(tree));
                    if (handedOver.size() > 1) {
                        other = std::move(handedOver.front());
                        handedOver.erase(handedOver.begin());
                    }
                }
                if (other && !other->IsEqual(expected)) ++mismatches[w];
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (int w = 0; w < 4; ++w) EXPECT_EQ(mismatches[w], 0) << "worker " << w;
    handedOver.clear();
}

TEST(RV3XMLNodePoolTest, AnyAllocationCanBeFreedInsideOrOutsideAScope) {
    // Small and large requests for nodes and texts, made inside a scope
    // (nested or not) and outside, freed in an order unlike the one they were made in. Each block
    // holds a fill of its own, unlike its neighbours', so overlapping blocks
    // or a free that writes into a live block change a fill.
    struct Made {
        unsigned char* p;
        std::size_t    size;
        unsigned char  fill;
    };
    std::vector<Made> blocks;
    auto allocate = [&](std::size_t size, bool text = false) {
        auto* p = static_cast<unsigned char*>(text ? RV3XMLNodePool::AllocateText(size) : RV3XMLNodePool::Allocate(size));
        const auto fill = static_cast<unsigned char>(blocks.size() % 255 + 1);
        std::memset(p, fill, size);
        blocks.push_back({p, size, fill});
    };
    // Indices of the blocks first, first + step ... whose fill or 8-byte
    // alignment is lost.
    auto damaged = [&](std::size_t first, std::size_t step) {
        std::vector<std::size_t> found;
        for (std::size_t i = first; i < blocks.size(); i += step) {
            const Made& b = blocks[i];
            const bool filled = std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.fill; });
            if (!filled || reinterpret_cast<std::uintptr_t>(b.p) % 8 != 0) found.push_back(i);
        }
        return found;
    };
    allocate(24);
    {
        RV3XMLNodePool::Scope scope;
        for (std::size_t size : {1u, 8u, 40u, 500u, 600u, 5000u}) {
            allocate(size);
            allocate(size, true);
        }
        {
            RV3XMLNodePool::Scope inner;
            // Nodes and texts, cut from blocks of two runs and freed
            // alternately in a batch below.
            for (int i = 0; i < 2000; ++i) allocate(72, i % 3 == 1);
        }
        allocate(16);
    }
    allocate(96);
    EXPECT_EQ(damaged(0, 1), std::vector<std::size_t>{});
    for (std::size_t i = 0; i < blocks.size(); i += 2) RV3XMLNodePool::Free(blocks[i].p, blocks[i].size);
    EXPECT_EQ(damaged(1, 2), std::vector<std::size_t>{}) << "freeing a block touched a live one";
    {
        RV3XMLNodePool::Batch batch;
        for (std::size_t i = 1; i < blocks.size(); i += 2) RV3XMLNodePool::Free(blocks[i].p, blocks[i].size);
    }
    RV3XMLNodePool::Free(nullptr, 8);
}

// Blocks a deleted document gave back serve the next document whatever its
// size, and return to the reserve when that one is deleted in turn.
TEST(RV3XMLNodePoolTest, TheNextDocumentStartsOnBlocksTheLastOneGaveBack) {
    constexpr std::size_t kBlock = plat::kLargeBlockBytes;  // the size blocks grow to
    {
        RV3XMLTree large;
        large.LoadTextFromMemory(ManyUnits(20000));
    }
    const std::size_t kept = RV3XMLNodePool::KeptBytes();
    ASSERT_GE(kept, kBlock);
    {
        RV3XMLTree small;
        small.LoadTextFromMemory("<army><unit id='1'/></army>");
        EXPECT_EQ(RV3XMLNodePool::KeptBytes(), kept - kBlock);
        EXPECT_NE(small.GetChildren().front()->AsTree()->FindAttribute(L"id"), nullptr);
    }
    EXPECT_EQ(RV3XMLNodePool::KeptBytes(), kept);
}

// Both readers cut a document's short texts apart from its nodes: the value
// nodes of one element lie next to one another, so that a walk over the
// nodes (a writer's) does not stride over their texts. Cut between them, the
// ten texts of this element spread its nodes over twice the room.
TEST(RV3XMLNodePoolTest, AnElementsValueNodesLieTogetherApartFromTheirTexts) {
    std::string text = "<record";
    for (int i = 0; i < 10; ++i) text += " a" + std::to_string(i) + "='-1.2345678e+03 0x7F'";
    text += "/>";
    RV3XMLTree fromText;
    fromText.LoadTextFromMemory(text);
    std::ostringstream fastInfoset;
    fromText.WriteFastInfoset(fastInfoset);
    RV3XMLTree         fromFastInfoset;
    std::istringstream in(fastInfoset.str());
    fromFastInfoset.ReadFastInfoset(in);
    for (const RV3XMLTree* tree : {&fromText, &fromFastInfoset}) {
        std::vector<std::uintptr_t> nodes;
        for (const auto& entry : tree->GetAttributes()) nodes.push_back(reinterpret_cast<std::uintptr_t>(entry.second));
        ASSERT_EQ(nodes.size(), 10u);
        const auto [first, last] = std::minmax_element(nodes.begin(), nodes.end());
        EXPECT_LT(*last - *first, 10 * (sizeof(RV3XMLCData) + 16)) << (tree == &fromText ? "text" : "Fast Infoset");
    }
}
