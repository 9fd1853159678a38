// The render list's drawing order, found as entries are filed: it must be the order the list's
// rules give when each entry's place is found by walking the layer, for any mix of entries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "SeededRandom.h"
#include "game/world/KVRenderOrder.h"

namespace {

using Pose = KVRenderOrder::Pose;

// The rules as a walk of the layer, entry by entry: the order of the numbers filed.
class WalkedOrder {
public:
    void AddUnit(const std::optional<Pose>& pose) {
        const std::size_t at = pose ? UnitPlace(*pose) : m_entries.size();
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), {pose, m_filed++});
    }
    void AddKeyed(int32_t value, int32_t texture) {
        std::size_t at = m_keyed.size();
        bool passedValue = false;
        for (std::size_t i = 0; i < m_keyed.size(); ++i) {
            if (m_keyed[i].value == value) {
                if (m_keyed[i].texture == texture) {
                    while (i < m_keyed.size() && m_keyed[i].value == value && m_keyed[i].texture == texture) ++i;
                    at = i;
                    break;
                }
                passedValue = true;
            } else if (passedValue) {
                at = i;
                break;
            }
        }
        m_keyed.insert(m_keyed.begin() + static_cast<std::ptrdiff_t>(at), {value, texture, m_filed++});
    }
    std::vector<uint32_t> Order() const {
        std::vector<uint32_t> order;
        for (const Unit& entry : m_entries) order.push_back(entry.number);
        for (const Keyed& entry : m_keyed) order.push_back(entry.number);
        return order;
    }

private:
    struct Unit {
        std::optional<Pose> pose;
        uint32_t            number;
    };
    struct Keyed {
        int32_t  value, texture;
        uint32_t number;
    };
    static bool SameType(const std::optional<Pose>& a, const Pose& b) { return a && a->type == b.type; }
    static bool SameMode(const std::optional<Pose>& a, const Pose& b) { return SameType(a, b) && a->mode == b.mode; }
    static bool SamePose(const std::optional<Pose>& a, const Pose& b) {
        return SameMode(a, b) && a->state == b.state && a->next == b.next && std::fabs(a->elapsed - b.elapsed) < 0.05f;
    }
    std::size_t UnitPlace(const Pose& pose) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (SamePose(m_entries[i].pose, pose)) return i;
        std::size_t lastOfMode = m_entries.size(), lastOfType = m_entries.size();
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (SameMode(m_entries[i].pose, pose)) {
                lastOfMode = lastOfType = i;
            } else if (SameType(m_entries[i].pose, pose)) {
                if (lastOfMode != m_entries.size()) return lastOfMode;
                lastOfType = i;
            } else if (lastOfType != m_entries.size()) {
                return lastOfType;
            }
        }
        return m_entries.size();
    }

    std::vector<Unit>  m_entries;
    std::vector<Keyed> m_keyed;
    uint32_t           m_filed = 0;
};

std::vector<uint32_t> OrderOf(const KVRenderOrder& order) {
    std::vector<uint32_t> out;
    order.GetOrder(out);
    return out;
}

// Few types, modes and states, so that runs split and poses meet; the times bunched (marching
// brigades share theirs) or spread, some on the tolerance's edge, some not finite.
TEST(KVRenderOrderTest, UnitLayersStandAsTheWalkOfTheRulesPutsThem) {
    static const int kTypes[4] = {};
    SeededRandom random(85);
    for (int round = 0; round < 300; ++round) {
        KVRenderOrder order;
        WalkedOrder   walked;
        const int count = 1 + static_cast<int>(random.Below(round < 100 ? 12 : round < 295 ? 160 : 3000));
        for (int i = 0; i < count; ++i) {
            if (random.Below(12) == 0) {
                order.AddUnit(nullptr);
                walked.AddUnit(std::nullopt);
                continue;
            }
            Pose pose;
            pose.type = &kTypes[random.Below(round % 3 + 1)];
            pose.mode = static_cast<int32_t>(random.Below(3));
            pose.state = random.Below(2);
            pose.next = random.Below(2);
            switch (random.Below(4)) {
                case 0: pose.elapsed = 0.1f * static_cast<float>(random.Below(4)); break;
                case 1: pose.elapsed = 0.05f * static_cast<float>(random.Below(6)); break;
                case 2: pose.elapsed = static_cast<float>(random.Below(1000)) / 997.0f; break;
                default: pose.elapsed = random.Below(20) == 0 ? INFINITY : 0.0f; break;
            }
            order.AddUnit(&pose);
            walked.AddUnit(pose);
        }
        ASSERT_EQ(OrderOf(order), walked.Order()) << "round " << round;
    }
}

TEST(KVRenderOrderTest, KeyedLayersStandAsTheWalkOfTheRulesPutsThem) {
    SeededRandom random(84);
    for (int round = 0; round < 200; ++round) {
        KVRenderOrder order;
        WalkedOrder   walked;
        const int count = 1 + static_cast<int>(random.Below(100));
        for (int i = 0; i < count; ++i) {
            const auto value = static_cast<int32_t>(random.Below(5));
            const auto texture = static_cast<int32_t>(random.Below(4));
            order.AddKeyed(value, texture);
            walked.AddKeyed(value, texture);
        }
        ASSERT_EQ(OrderOf(order), walked.Order()) << "round " << round;
    }
}

// A layer of 200,000 units, each filed where it goes: a walk of the layer for each took minutes.
// Filed at one place over and over (each new pose before the same last entry), the labels are
// spread out again many times on the way.
TEST(KVRenderOrderTest, ALargeLayerIsFiledAtOnce) {
    static const int kType = 0;
    KVRenderOrder order;
    const uint32_t count = 200000;
    for (uint32_t i = 0; i < count; ++i) {
        Pose pose{&kType, 0, i % 7, 0, 0.1f * static_cast<float>(i)};
        order.AddUnit(&pose);
        if (i % 1000 == 999) order.AddUnit(nullptr);
    }
    const std::vector<uint32_t> laid = OrderOf(order);
    ASSERT_EQ(laid.size(), count + count / 1000);
    std::vector<bool> seen(laid.size(), false);
    for (uint32_t at : laid) {
        ASSERT_LT(at, laid.size());
        EXPECT_FALSE(seen[at]);
        seen[at] = true;
    }
    order.Clear();
    EXPECT_TRUE(OrderOf(order).empty());
}

}  // namespace
