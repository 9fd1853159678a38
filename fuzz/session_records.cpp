// A saved game's session records and the links of its message log, which
// players pass around. The first byte picks the reader, the rest is XML text.
//
// Camera: a "camera" element read into the camera of a game whose terrain
// is held to patches 1-2 by 1-2; the focus point must end inside that extent, and
// what is written must read into a second camera that writes the same
// element. Regions: the "region" elements of a scenario read into a game of
// the regions 12, 3 and 30; a refused document changes no region, an
// accepted one marks discovered exactly the regions it answers, and those
// write and read back alike. Links: every element of the document clicked as
// a link anchor on a game of the navigation map with its camera, scene,
// dialogs and quests; nothing may leave a click. Its "scriptfile" names are
// blanked first: a path a fuzzer makes up may name a device that never ends.
// The harness walks the document without recursion, whatever its depth.
// Refusals are the engine's errors and "Bad lexical cast." only.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "game/camera/CameraLogic.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/NavigationFixture.h"
#include "game/world/KVCmdObject.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

struct StillCamera : CameraLogic {
    using CameraLogic::CameraLogic;
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
};

struct OpenDialogs : KVDialogManager {
    void ShowQuest(KVQuestObjective*, KVQuestTask*, bool) override {}
    void ShowArticleByName(const std::string&) override {}
    void ShowLevelUp(KVBrigade&) override {}
};

// A scene that drops its tags, log lines and captions.
struct QuietScene : KVEntityGameScene {
    explicit QuietScene(RV3EntityBaseType* type) : KVEntityGameScene(type) {}
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(const KVCmdObject::Ref&) override { return {}; }
    void AddFloatingTag(const RV3MacroString&, const RV3Vector3D&, const RV3Vector3D&) override {}
    void AddLogMessage(MessageLogItem) override {}
    void HideInfoPanels() override {}
    void UpdateBoundary() override {}
    bool FormatContextCommandHint(RV3MacroString&) const override { return false; }
};

// Knows every quest but those whose name holds a full stop.
struct Quests : KVQuestManager {
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return nullptr; }
    void NotifyDiscoverSubTasks(const std::string&) override {}
    void PostDiscoveredMessage(KVQuestObjective&, KVQuestTask*) override {}
    void PostCompleteMessage(KVQuestObjective&, KVQuestTask*) override {}
    void RebuildTracker() override {}
    void UpdateTrackerFrame(float) override {}
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation&) override {}
    void FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task) override {
        objective = nullptr;
        task = nullptr;
        if (name.find(L'.') != std::wstring::npos)
            RV3_THROW(RV3Exception, L"Coundn't find task '" + name + L"'.", "KVQuestManager");
    }
    void FindSubTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&, KVQuestSubTask*&) override {}
};

std::string Text(const RV3XMLTree& tree) {
    std::stringbuf text;
    tree.WriteText(text);
    return text.str();
}

bool ParseDocument(const uint8_t* data, std::size_t size, RV3XMLTree& document) {
    try {
        document.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size));
        return true;
    } catch (const RV3Exception&) {
        return false;
    }
}

std::string CameraText(CameraLogic& camera) {
    RV3XMLTree scenario(L"scenario");
    MakeBoundSerializer(&camera).WriteElementNotify(L"camera", scenario);
    return Text(scenario);
}

void FuzzCamera(const RV3XMLTree& scenario) {
    kvtest::NavigationWorld world;
    KVGame& game = world.game;
    RV3TerrainEngine& terrain = *game.GetTerrain();
    terrain.minColumn = terrain.minRow = 1;
    terrain.maxColumn = terrain.maxRow = 2;
    StillCamera camera(&game, &game);
    const float low = static_cast<float>(terrain.samplesX) * terrain.spacing, high = 2.0f * low;
    camera.SetMapPosition(RV3Vector(low, high));  // where a document without "focuspt" leaves it
    try {
        MakeBoundSerializer<CameraLogic>(&camera).ReadElementNotify(L"camera", scenario);
    } catch (const RV3Exception&) {
        return;
    } catch (const rv3::BadLexicalCast&) {
        return;
    }
    const RV3Vector& point = camera.GetMapPosition();
    if (!(point.x >= low && point.x <= high && point.y >= low && point.y <= high))
        fuzz::Fail("a saved focus point lies outside the terrain");
    const std::string written = CameraText(camera);
    StillCamera again(&game, &game);
    RV3XMLTree reread;
    reread.LoadTextFromMemory(written);
    MakeBoundSerializer<CameraLogic>(&again).ReadElementNotify(L"camera", reread);
    if (CameraText(again) != written) fuzz::Fail("a camera element does not read back the same");
}

void AddRegions(KVGame& game) {
    for (int32_t id : {12, 3, 30}) {
        auto region = std::make_unique<KVMapRegion>();
        region->m_id = id;
        game.GetRegionIndex().AddMapRegion(std::move(region));
    }
}

std::vector<bool> Flags(const KVGame& game) {
    std::vector<bool> flags;
    for (const auto& region : game.GetRegionIndex().GetMapRegions()) flags.push_back(region->m_discovered);
    return flags;
}

void FuzzRegions(const RV3XMLTree& scenario) {
    KVGame game;
    AddRegions(game);
    std::vector<KVMapRegion*> discovered;
    try {
        discovered = game.ReadRegions(scenario);
    } catch (const RV3Exception&) {
        if (Flags(game) != std::vector<bool>(3, false)) fuzz::Fail("a refused region list changed a region");
        return;
    } catch (const rv3::BadLexicalCast&) {
        if (Flags(game) != std::vector<bool>(3, false)) fuzz::Fail("a refused region list changed a region");
        return;
    }
    for (const auto& region : game.GetRegionIndex().GetMapRegions()) {
        const bool answered = std::find(discovered.begin(), discovered.end(), region.get()) != discovered.end();
        if (region->m_discovered != answered) fuzz::Fail("the regions discovered are not the regions answered");
    }
    RV3XMLTree written(L"scenario");
    game.WriteRegions(written);
    KVGame again;
    AddRegions(again);
    again.ReadRegions(written);
    if (Flags(again) != Flags(game)) fuzz::Fail("discovered regions do not read back the same");
}

// Every element of the document in document order, found with a stack of
// its own: an input nests as deep as it likes, and the harness must reach
// the reader before its own stack runs out.
std::vector<RV3XMLTree*> Elements(RV3XMLTree& document) {
    std::vector<RV3XMLTree*> elements;
    std::vector<RV3XMLTree*> pending{&document};
    while (!pending.empty()) {
        RV3XMLTree* element = pending.back();
        pending.pop_back();
        elements.push_back(element);
        const size_t children = pending.size();
        for (RV3XMLElement* child : element->GetChildren())
            if (RV3XMLTree* inner = child->AsTree()) pending.push_back(inner);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(children), pending.end());
    }
    return elements;
}

void BlankScriptFiles(const std::vector<RV3XMLTree*>& elements) {
    for (RV3XMLTree* element : elements)
        if (element->FindAttribute(L"scriptfile")) element->SetAttribute(L"scriptfile", new RV3XMLCData(L""));
}

void ClickAll(KVGame& game, const std::vector<RV3XMLTree*>& elements) {
    for (RV3XMLTree* element : elements) game.OnAnchorClicked({nullptr, element});
}

void FuzzLinks(RV3XMLTree& document) {
    kvtest::NavigationWorld world;
    world.game.SetCameraLogic(std::make_unique<StillCamera>(&world.game, &world.game));
    world.game.SetQuestManager(std::make_unique<Quests>());
    RV3EntityGUIWindowType type(nullptr, nullptr);
    type.AddInstance();
    QuietScene scene(&type);
    scene.SetDialogManager(std::make_unique<OpenDialogs>());
    world.game.SetGameScene(&scene);
    const std::vector<RV3XMLTree*> elements = Elements(document);
    BlankScriptFiles(elements);
    ClickAll(world.game, elements);
    world.game.SetGameScene(nullptr);
    world.session.GetScriptManager().GetScripts().Clear();
}

}  // namespace

int FuzzSessionRecords(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    if (size == 0) return 0;
    RV3XMLTree document;
    if (!ParseDocument(data + 1, size - 1, document)) return 0;
    switch (data[0] % 3) {
        case 0: FuzzCamera(document); break;
        case 1: FuzzRegions(document); break;
        default: FuzzLinks(document); break;
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSessionRecords(data, size); }
#endif
