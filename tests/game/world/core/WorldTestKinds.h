#pragma once
// Test kinds of commandable objects that stand on the world alone: the
// answers every kind gives, a plain object and one whose capacity a test
// sets, cargo piles and their definitions, buffs, and a command registry that
// makes commands by name. Nothing here needs a session; the kinds of the
// actors (brigades, buildings, factions) are in CmdObjectTestKinds.h.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace kvtest {

// What an action raises, as "message", or "<nothing raised>".
template <class Action>
std::string RaisedBy(Action&& action) {
    try {
        action();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return "<nothing raised>";
}

}  // namespace kvtest

namespace kvworldtest {

// The message of the engine exception an action raises; "nothing raised" when none.
inline std::string ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& e) {
        return e.NarrowMessage();
    }
    return "nothing raised";
}

// What every kind answers for the operations its own class would supply.
// The world object is a virtual base, so each kind passes it the application
// itself (an inherited constructor would leave it without one).
template <class Base>
struct KindAnswers : Base {
    explicit KindAnswers(RV3App* app) : KVWorldObject(app), Base(app) {}
    template <class... Rest>
    KindAnswers(RV3App* app, Rest... rest) : KVWorldObject(app), Base(app, rest...) {}
    KindAnswers(KVEntityCargoPileType* type, RV3App* app) : KVWorldObject(app), Base(type, app) {}
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 1.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = RV3Vector(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
};

// Keeps the base's capture, which raises.
using PlainObject = KindAnswers<KVCmdObject>;

// A kind whose capacity a test sets and whose captures it records.
template <class Base>
struct TestKind : KindAnswers<Base> {
    template <class... Args>
    explicit TestKind(RV3App* app, Args... args) : KVWorldObject(app), KindAnswers<Base>(app, args...) {}
    TestKind(KVEntityCargoPileType* type, RV3App* app) : KVWorldObject(app), KindAnswers<Base>(type, app) {}
    float GetSupplyCapacity() const override { return capacity; }
    void Capture(int32_t faction, int32_t mode) override { captures.push_back({faction, mode}); }

    float                            capacity = 100000.0f;
    std::vector<std::pair<int, int>> captures;
};

using TestObject = TestKind<KVCmdObject>;

// A cargo pile definition parsed from the keys given as markup.
class PileDefinition {
public:
    explicit PileDefinition(const std::string& keys) {
        const std::string text = "<entity><class>cargopile</class><type>testpile</type>" + keys + "</entity>";
        m_root.ParseText(text.c_str(), text.size());
    }
    RV3ConfigNode* Node() { return m_root.Children().front().get(); }

private:
    RV3ConfigNode m_root{nullptr, std::string(), 0};
};

struct TestPileType : KVEntityCargoPileType {
    explicit TestPileType(RV3ConfigNode* definition = nullptr) : KVEntityCargoPileType(nullptr, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

struct TestPile : TestKind<KVEntityCargoPile> {
    TestPile(KVEntityCargoPileType* type, RV3App* app, float amount)
        : KVWorldObject(app), TestKind<KVEntityCargoPile>(type, app) {
        SetAmount(amount);
    }
};

// A buff whose think moves it one state on: in, active, (removed), finished.
struct TestBuff : KVEntityBuff {
    using KVEntityBuff::KVEntityBuff;
    void Think(float) override {
        if (GetState() == State::Init) SetState(State::Active);
        else if (GetState() == State::Remove) SetState(State::Finished);
    }
};

struct TestBuffType : KVEntityBuffType {
    TestBuffType(int32_t buffType, float flashRate, bool makesBuffs = true)
        : KVEntityBuffType(nullptr, nullptr), makesBuffs(makesBuffs) {
        m_buffType = buffType;
        m_flashRate = flashRate;
        SetKey("buff", "testbuff");
        Register(buffType, this);
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        if (!makesBuffs) return nullptr;
        return std::make_unique<TestBuff>(this);
    }
    bool makesBuffs;
};

struct TestCommandType : KVEntityCommandType {
    TestCommandType(int32_t kind, const std::string& name, bool runningProgress = true)
        : KVEntityCommandType(nullptr, nullptr) {
        m_commandType = kind;
        m_showsRunningProgress = runningProgress;
        SetKey("command", name);
    }
    void SetArticle(uint32_t article) { m_article = article; }
    void SetShowsPendingProgress(bool shows) { m_showsPendingProgress = shows; }
};

// The application's entity services as far as commands need them: a
// definition per command name.
class CommandRegistry : public RV3EntityHost, public RV3EntityManagerServices {
public:
    CommandRegistry() {
        for (auto [kind, name] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {KVEntityCommandType::kCapture, "Capture"},
                 {KVEntityCommandType::kSiege, "Siege"},
                 {KVEntityCommandType::kDestruct, "Destruct"},
                 {KVEntityCommandType::kCamp, "Camp"},
                 {KVEntityCommandType::kConstruct, "Construct"},
                 {KVEntityCommandType::kMove, "move"},
                 {KVEntityCommandType::kRebel, "rebel"},
                 {KVEntityCommandType::kDropCargo, "dropcargo"},
                 {KVEntityCommandType::kDestroyCargo, "destroycargo"},
                 {KVEntityCommandType::kExtinguishCargo, "extinguishcargo"},
                 // The orders of the goals that hold the ground.
                 {KVEntityCommandType::kCamp, "camp"},
                 {KVEntityCommandType::kMoveNear, "movenear"},
                 {KVEntityCommandType::kPickupCargo, "pickupcargo"},
                 // The orders the AI gives against targets.
                 {KVEntityCommandType::kAttack, "attack"},
                 {KVEntityCommandType::kExecute, "execute"},
                 {KVEntityCommandType::kCapture, "capture"},
                 {KVEntityCommandType::kMoveNear, "movesupplyrange"},
                 {KVEntityCommandType::kDestruct, "destruct"},
                 {KVEntityCommandType::kJoinGoal, "joingoal"},
                 {KVEntityCommandType::kEnter, "enter"},
                 {KVEntityCommandType::kSiege, "siege"},
                 {KVEntityCommandType::kAttackRange, "attackrange"},
                 {KVEntityCommandType::kBurnCrops, "burncrops"},
                 {KVEntityCommandType::kMerge, "merge"},
                 // The orders a routing brigade's goal gives it.
                 {KVEntityCommandType::kSurrender, "surrender"},
                 {KVEntityCommandType::kReturnHome, "returnhome"}})
            m_types[name] = std::make_unique<TestCommandType>(kind, name);
    }
    KVEntityCommandType& Type(const std::string& name) { return *m_types.at(name); }

    RV3FileManager* GetFileManager() const override { return nullptr; }
    RV3EntityManagerServices* GetEntityManager() const override { return const_cast<CommandRegistry*>(this); }
    RV3ExpressionManager* GetExpressionManager() const override { return nullptr; }

    RV3ConfigNode* FindInclude(const std::string&) override { return nullptr; }
    void StoreInclude(const std::string&, std::unique_ptr<RV3ConfigNode>) override {}
    const RV3EntityTypeKey* FindType(const std::string&, const std::string&, uint32_t) override { return nullptr; }
    const RV3EntityTypeKey* LoadEntityType(RV3ConfigNode*, bool) override { return nullptr; }
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string&, const std::string& typeName,
                                                uint32_t) override {
        auto found = m_types.find(typeName);
        if (found == m_types.end()) return nullptr;
        found->second->AddInstance();
        return found->second->CreateInstance();
    }

private:
    std::map<std::string, std::unique_ptr<TestCommandType>> m_types;
};

}  // namespace kvworldtest
