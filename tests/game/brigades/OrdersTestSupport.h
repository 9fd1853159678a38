#pragma once
// A world for the brigade's orders: the navigation fixture's ground (a land field at x 0-11,
// y 6-11, water and shore squares along y 2-3), two factions (0 the player, 1 rivals), a game
// scene whose message boxes the test keeps, world events that keep the log lines and tips, and
// commands made by name. Brigades are record brigades of the game's list; cities and forts are
// test kinds with an exit the test sets.

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../world/SilentWorldEvents.h"
#include "../../support/ScopedLanguageTables.h"
#include "../session/NavigationFixture.h"
#include "../world/CmdObjectTestKinds.h"
#include "FormationTestSupport.h"
#include "RecordBrigade.h"
#include "game/KVLanguageModule.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/session/KVGame.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvorderstest {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;

// Keeps what the world tells the interface about orders.
struct OrderEvents : kvtest::SilentWorldEvents {
    void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category) override {
        log.emplace_back(std::move(markup), category);
    }
    void ShowTip(int32_t topic) override { tips.push_back(topic); }
    void AlertUpkeepUnpaid(KVCmdObject& object) override { unpaid.push_back(&object); }
    // The interface's box, in the application's game scene as the interface opens it.
    void ConfirmDisband(KVBrigade& brigade, const char* warning) override {
        if (RV3EntityGUIScene* scene = brigade.GetApp() ? brigade.GetApp()->GetGameScene() : nullptr)
            brigade.ShowDisbandWarning(*scene, warning);
    }

    bool HasGameScene() const override { return gameScene; }
    void ShowCommandCaption(const RV3MacroString& text) override { captions.push_back(text.Expand()); }
    void ShowCommandError(int32_t code) override { commandErrors.push_back(code); }
    void AddFloatingTag(const RV3MacroString&, const RV3Vector3D& position, const RV3Vector3D& drift) override {
        tags.emplace_back(position, drift);
    }

    std::vector<std::pair<std::unique_ptr<RV3XMLTree>, int32_t>> log;
    std::vector<int32_t> tips;
    bool gameScene = false;
    std::vector<std::wstring> captions;
    std::vector<int32_t> commandErrors;
    std::vector<KVCmdObject*> unpaid;
    std::vector<std::pair<RV3Vector3D, RV3Vector3D>> tags;  // where each floating text starts, and its drift
};

// A game scene that opens its message boxes without a definition and keeps them.
struct BoxScene : RV3EntityGUIScene {
    BoxScene() : RV3EntityGUIScene(nullptr) {}
    RV3EntityGUIMessageBox* ShowMessageBox(const std::wstring& message, const std::wstring& title,
                                           MsgBox flags) override {
        boxes.push_back(std::make_unique<RV3EntityGUIMessageBox>(nullptr));
        boxes.back()->SetMessage(message);
        boxes.back()->SetFlags(flags);
        titles.push_back(title);
        return boxes.back().get();
    }
    std::vector<std::unique_ptr<RV3EntityGUIMessageBox>> boxes;
    std::vector<std::wstring> titles;
};

// A container with an exit: the exit it offers, and the gates brigades were registered at.
template <class Base>
struct ExitKind : Base {
    template <class... Args>
    explicit ExitKind(RV3App* app, Args... args) : KVWorldObject(app), Base(app, args...) {}
    std::wstring GetKindName() const override { return L"place"; }
    RV3Vector GetPosition() const override { return at; }
    KVCmdObject::ExitPosition GetExitPosition(const RV3Vector& toward, bool water) override {
        asked.push_back({toward, water});
        return exit;
    }
    void SetExit(int32_t gate, const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& brigade) override {
        gates.push_back({gate, brigade.Get()});
    }
    bool IsExitBusy(uint32_t) const override { return busy; }

    RV3Vector                                  at;
    KVCmdObject::ExitPosition                  exit;
    bool                                       busy = false;
    std::vector<std::pair<RV3Vector, bool>>    asked;
    std::vector<std::pair<int32_t, KVBrigade*>> gates;
};

struct OrdersCity : ExitKind<kvworldtest::TestKind<KVCity>> {
    explicit OrdersCity(RV3App* app) : KVWorldObject(app), ExitKind(app) {}
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 1; }
    void SetPopulation(float natives, float recruits) {
        m_nativePopulation = natives;
        m_availableRecruits = recruits;
    }
    std::string name = "Thebes";
};

struct OrdersFort : ExitKind<kvworldtest::TestKind<KVHabitation>> {
    explicit OrdersFort(RV3App* app) : KVWorldObject(app), ExitKind(app) {}
    bool IsKindOf(int code) const override { return code == kTypeFort || KVHabitation::IsKindOf(code); }
};

// The game's own texts, for the notices and warnings, in tables of the test's own.
struct OrdersTexts {
    OrdersTexts() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
    }
    ScopedLanguageTables tables;
};

// Commands by name, and the "camp" order once the test defines it.
struct CampRegistry : kvworldtest::CommandRegistry {
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                uint32_t classId) override {
        if (typeName != "camp") return CommandRegistry::CreateEntity(className, typeName, classId);
        if (!campDefined) return nullptr;
        camp.AddInstance();
        return camp.CreateInstance();
    }
    bool campDefined = false;
    kvworldtest::TestCommandType camp{KVEntityCommandType::kCamp, "camp"};
};

// A brigade type whose brigades are record brigades of the game's list, as a rout copy is made.
struct CloneableType : kvworldtest::TestBrigadeType {
    CloneableType(RV3App* app, Subclass subclass) : TestBrigadeType(subclass, 1.0f), app(app) {}
    void SetConstant(Constant which, float value) { m_constants[static_cast<std::size_t>(which)] = value; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<RecordBrigade>(app, this); }
    RV3App* app;
};

// The registry goes before the session, which may still make commands as it ends.
struct OrdersRegistry {
    CampRegistry registry;
};

struct OrdersWorld : OrdersTexts, kvbrigadetest::RecordTypes, OrdersRegistry, kvtest::NavigationWorld {
    OrdersWorld() {
        game.MakePathRegionGraph();
        game.DefineSchedulerBins();
        session.AddFaction("player");
        session.AddFaction("rivals");
        game.GetFactionTable().SetPlayerFactionIndex(0);
        session.SetEntityManager(&registry);
        auto owned = std::make_unique<OrderEvents>();
        events = owned.get();
        game.SetWorldEvents(std::move(owned));
    }
    ~OrdersWorld() {
        game.SetGameScene(nullptr);
        game.GetBrigades().Clear();
        objects.Clear();
        session.SetEntityManager(nullptr);
    }

    // A type that can sprint, with walking and running speeds and a view of 10.
    RecordType& Type(KVBrigadeType::Subclass subclass = KVBrigadeType::Subclass::None) {
        RecordType& type = NewType(subclass, 1.0f);
        type.SetConstant(KVBrigadeType::kWalkSpeed, 2.0f);
        type.SetConstant(KVBrigadeType::kRunSpeed, 4.0f);
        type.SetConstant(KVBrigadeType::kViewRange, 10.0f);
        return type;
    }
    kvorderstest::CloneableType& CloneableType() {
        kvorderstest::CloneableType& type = cloneable.emplace_back(&session, KVBrigadeType::Subclass::None);
        type.SetConstant(KVBrigadeType::kWalkSpeed, 2.0f);
        type.SetConstant(KVBrigadeType::kRunSpeed, 4.0f);
        return type;
    }
    // A brigade of the player in the field (the game's brigade list owns it).
    RecordBrigade& Make(KVBrigadeType& type, RV3Vector at = RV3Vector(5.0f, 8.0f), uint32_t units = 10) {
        auto* brigade = new RecordBrigade(&session, &type);
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        brigade->PlaceAt(at);
        return *brigade;
    }
    // A city, fort or other object the game finds by its ID; the world owns it.
    template <class Kind>
    Kind& MakeObject(RV3Vector at) {
        auto* made = new Kind(&session);
        made->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        made->at = at;
        game.RegisterCmdObject(KVGame::CmdObjectRef(objects.PushBack(made)));
        return *made;
    }
    KVCmdObject::Ref RefOf(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    // A command of the kind, aimed at the target; the test owns it.
    std::unique_ptr<KVEntityCommand> Command(int32_t kind, const KVTarget& target = KVTarget()) {
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(kind, "order"));
        auto command = std::make_unique<KVEntityCommand>(commandTypes.back().get());
        command->SetTarget(target);
        return command;
    }
    // A formation of the size where the brigade stands and at its target.
    void GiveFormation(KVBrigade& brigade, float width, float length) {
        for (int32_t slot : {KVBrigade::FormationSlotCurrent, KVBrigade::FormationSlotLocalTarget})
            brigade.GetGroupLinks().SetFormation(
                slot, std::make_unique<kvformationtest::SizedFormation>(formationType, width, length));
    }
    void Pend(KVBrigade& brigade, int32_t kind, const KVTarget& target) {
        brigade.SetPendingCommand(Command(kind, target).release());
    }

    KVEntityFormationType* formationType = shelf.Define<KVEntityFormationType>("formation", "test");
    OrderEvents* events = nullptr;  // the game's
    RV3PtrList<KVCmdObject> objects;
    std::list<kvorderstest::CloneableType> cloneable;
};

}  // namespace kvorderstest
