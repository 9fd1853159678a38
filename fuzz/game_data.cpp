// The game's data files, the first byte choosing the reader; the rest is the file. So far:
//   0  an entity file loaded with the engine's and the game's registered classes, an entity made
//      of each type that makes one; particle emitters think and their particles move for a few
//      frames, buffs fade and draw their icons; formation types lay out formations of a few sizes,
//      which are resized, respaced, reversed and copied; units switch through every mode and pick actions;
//      missiles launch and fly until they find no ground outside a game; cargo piles make their
//      item mesh and lay out their stack; turrets are placed, think, fire and rebuild their
//      matrices; fort types that name a turret type nobody defined are refused.
//  'C' a "resources\data\commanderrors.xnt": the command-error texts read as at start-up (an
//      unknown key or text name refused with the engine's or the string table's error), and
//      every code then formatted in the three modes.
//   1  a brigade's saved formation member (XML text) read against a box ("Line"), a wedge ("Wedge")
//      and a circle ("Circle"); a member read must name every place it counts, and what it writes
//      must read back to the same count of places. Refused with the engine's errors or "Bad lexical
//      cast." (a number that is no number).
//  'G' a "resources\data\groundcover.xnt" read as at start-up (KVGame::LoadGroundCover); each
//      type's fade read at its clumps' band edges and, over the object meshes "blade" and "tuft"
//      made in code, its 1-cell patch mesh built (types whose clumps would scatter more than
//      250,000 points are only read), cached in the user folder of the file system in memory and
//      read back from there by a second type of the same name, which must give the same counts.
//  'B' brigade definitions and a globals table, split at the first NUL byte: the definitions
//      loaded as an entity file, then the table's "brigadeconst" blocks handed to their types;
//      every brigade type then works out its 14 AI role scores and builds its encyclopedia block.
// Brigade definitions, in 0 and 'B', are read by the reading kind of the tool brigadetypes.
//  'U' building definitions and a globals table, split at the first NUL byte, as 'B' is: the
//      table's "buildingconst" blocks handed to their types, whose mesh templates are then looked up.
//  'S' a "resources\data\strategymap.xml" loaded into a strategy map; its layers think twice and
//      draw at a distance inside every default band, over the whole map, and drop their buffers.
//      The application knows no font family (fonts loaded into it would outlive the font library
//      at exit), so a text layer ends the load with the font manager's error.
//  'A' a globals table's AI tuning read as the globals load reads it (KVAIConstants::LoadGlobals):
//      the global threat table and every "aiconst" entry to its goal kind's reader; refused with
//      "Unknown ai goal type: %s" or "Unknown threat class %s". The tables are zero-filled again after.
//  'F' faction definitions (with the brigade and unit types they field) and a globals table, split
//      at the first NUL byte as in 'B': the table's "factionconst" and "brigadeconst" blocks handed
//      to their types; a faction made of each faction type (its brigade types resolved or refused),
//      its name and adjective read, its shield cell inside the atlas.
// Other values are left for the readers still to come. Refused only with the engine's errors.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "../tools/brigadetypes/BrigadeTypeReader.h"

#include "game/ai/KVAIConstants.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVFormationBox.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityTurret.h"
#include "game/brigades/KVFormationCircle.h"
#include "game/brigades/KVFormationWedge.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/map/KVGroundCover.h"
#include "game/session/KVGame.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/session/KVVectorMapSource.h"
#include "game/world/KVEntityBuff.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVRenderList.h"
#include "platform/CrtRand.h"
#include "platform/fs/FileSystem.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystem.h"
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Each call may refuse with the engine's errors; the formation stays usable after a refusal.
template <class Action>
void Attempt(Action action) {
    try {
        action();
    } catch (const RV3Exception&) {
    }
}

void ExerciseFormations(KVEntityFormationType& type) {
    for (uint32_t units : {1u, 7u, 40u}) {
        std::unique_ptr<KVEntityFormation> formation;
        Attempt([&] { formation = type.CreateFormation(units); });
        if (!formation) continue;
        Attempt([&] { formation->SetUnitCount(units + 5); });
        Attempt([&] { formation->Arrange(formation->GetWidth() * 0.5f, 1); });
        Attempt([&] { formation->Arrange(2.0f, 0); });
        Attempt([&] { formation->ChangeDepth(1); });
        Attempt([&] { formation->ChangeWidth(-1); });
        formation->Reverse();
        std::unique_ptr<KVEntityFormation> copy = formation->CloneFormation();
        if (copy) copy->IsEqual(*formation);
        for (uint32_t i = 0; i < formation->GetPositions().size(); ++i) formation->GetPosition(i);
    }
}

// The sound-layer names unit definitions may use here; no sound group resolves.
class FuzzSoundNames : public KVUnitSoundNames {
public:
    FuzzSoundNames() { Install(this); }
    ~FuzzSoundNames() override { Install(nullptr); }
    uint16_t LayerBit(const std::string& name) const override {
        const char* const names[] = {"mounted", "armoured", "mud", "sand"};
        for (uint16_t i = 0; i < 4; ++i)
            if (name == names[i]) return static_cast<uint16_t>(1u << i);
        throw RV3Exception("Unrecognized object sound layer: " + name, "fuzz", 0);
    }
    KVSoundGroup* LookupSoundGroup(const std::string&) const override { return nullptr; }
    void GetGroupTests(const KVSoundGroup&, float&, uint16_t&, uint16_t&) const override {}
    void QueueObjectSoundEvent(KVEntityUnit&, int32_t, double, KVSoundGroup*) const override {}
    double GetSoundTimeMs() const override { return 0.0; }
    void QueueGroupSoundEvent(KVWorldObject&, int32_t, double, KVSoundGroup*) const override {}
    void PlayGroupSound(KVSoundGroup&, int32_t, const RV3Vector3D&) const override {}
    void PlayObjectSound(int32_t, KVWorldObject&, float) const override {}
    void PlayFlaggedObjectSound(int32_t, KVWorldObject&, float, uint32_t) const override {}
};

void ExerciseUnit(KVEntityUnit& unit) {
    for (int32_t mode = 0; mode < KVUnitMode::kModeCount; ++mode) {
        try {
            unit.SetMode(mode, -1);
        } catch (const RV3Exception&) {
        }
        for (int32_t type = 0; type < KVUnitAction::kActionTypeCount; ++type)
            if (KVUnitAction* action = PickAction(unit.GetCurrentMode(), type)) {
                action->FireSoundTriggers(unit, 0.0);
                for (uint32_t state = action->firstState; state <= action->lastState && state < action->firstState + 8; ++state)
                    for (const KVUnitActionParticleTrigger* trigger : action->ParticleTriggersAt(unit, state - action->firstState))
                        KVUnitAction::ParticleCount(*trigger);
            }
    }
}

// Outside a game a missile in flight finds no ground under it and ends at its first step.
void ExerciseMissile(KVEntityMissile& missile) {
    if (!missile.Launch({0, 0, 0}, nullptr, {10, 0, 0}, 35.0f, KVEntityMissile::kFreeFlight))
        missile.LaunchAtAngle({0, 0, 0}, nullptr, RV3Vector(1, 0), 30.0f, 35.0f);
    for (int frame = 0; frame < 3; ++frame) {
        missile.Think(0.01f);
        missile.UpdateDrawMatrix();
    }
}

// A pile makes its item mesh from its type's reference and lays out its stack of items.
void ExercisePile(KVEntityCargoPile& pile) {
    pile.EnsureMesh(nullptr);
    pile.SetStacked(true);
    pile.SetAmount(7.0f);
    std::vector<KVEntityCargoPile::CommandEntry> commands;
    pile.GetCommands(commands);
    KVRenderList list;
    pile.GetRenderObjects(list);
    pile.ReleaseMesh();
}

void ExerciseTurret(KVEntityTurret& turret) {
    turret.Init({}, RV3Vector(1, 2), 0.5f, 1.0f, RV3Vector(0, 1));
    turret.shown = true;
    for (int frame = 0; frame < 3; ++frame) {
        turret.Think(0.3f);
        turret.Fire();
    }
    turret.UpdateMatrices();
    turret.CreateMeshes(nullptr);
}

void Exercise(RV3EntityBaseType& type, RV3EntityBase& entity) {
    if (auto* formations = dynamic_cast<KVEntityFormationType*>(&type)) ExerciseFormations(*formations);
    if (auto* emitter = dynamic_cast<RV3EntityParticleSystem*>(&entity)) {
        auto& particles = static_cast<RV3EntityParticleSystemType&>(type);
        for (int frame = 0; frame < 4; ++frame) {
            emitter->Think(250);
            particles.UpdateParticles(250);
        }
        particles.ClearParticles();
    }
    if (auto* buff = dynamic_cast<KVEntityBuff*>(&entity)) {
        KVBuffIconVertex icon[4];
        const float centre[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
        for (int frame = 0; frame < 4; ++frame) {
            buff->Think(200);
            KVBuffIconVertex* cursor = icon;
            int remaining = 1;
            buff->AddBillboard(centre, right, up, 1, 1, cursor, remaining);
        }
        buff->Remove();
        buff->Think(600);
    }
    if (auto* pile = dynamic_cast<KVEntityCargoPile*>(&entity)) ExercisePile(*pile);
    if (auto* unit = dynamic_cast<KVEntityUnit*>(&entity)) ExerciseUnit(*unit);
    if (auto* missile = dynamic_cast<KVEntityMissile*>(&entity)) ExerciseMissile(*missile);
    if (auto* turret = dynamic_cast<KVEntityTurret*>(&entity)) ExerciseTurret(*turret);
}

void LoadEntityFile(const uint8_t* data, std::size_t size) {
    fuzz::Session  session;
    FuzzSoundNames sounds;
    brigadereader::RegisterReadingBrigadeClass(session.Entities());
    RegisterGameEntityClasses(session.Entities());
    plat::crt::srand(1);
    try {
        session.LoadEntityFile(data, size);
    } catch (const RV3LanguageException&) {
        // An "article" the string table does not know: the table's own refusal.
    }
    RV3EntityManager& entities = session.Entities();
    try {
        KVEntityFortType::CheckTurretEntities(entities);
    } catch (const RV3Exception&) {
    }
    std::vector<RV3EntityBaseType*> types;
    for (const auto& [key, type] : entities.Types()) types.push_back(type.get());
    for (RV3EntityBaseType* type : types) {
        // A brigade stands in a world, which the target does not build: its type is read alone.
        if (dynamic_cast<KVBrigadeType*>(type)) continue;
        try {
            std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
            if (entity) Exercise(*type, *entity);
        } catch (const RV3Exception&) {
        }
    }
}

void ReadBrigadeData(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    fuzz::Session session;
    brigadereader::RegisterReadingBrigadeClass(session.Entities());
    RegisterGameEntityClasses(session.Entities());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string definitions = bytes.substr(0, split);
    try {
        session.LoadEntityFile(reinterpret_cast<const uint8_t*>(definitions.data()), definitions.size());
        if (split != std::string::npos)
            brigadereader::LoadGlobalsText(session.Entities(), &session.App(), bytes.substr(split + 1));
    } catch (const RV3Exception&) {
    } catch (const RV3LanguageException&) {
        // An "article" the string table does not know: the table's own refusal.
    }
    for (const auto& [key, type] : session.Entities().Types()) {
        const auto* brigade = dynamic_cast<const KVBrigadeType*>(type.get());
        if (!brigade) continue;
        for (int32_t role = 0; role < KVBrigadeType::kAIRoleCount; ++role) {
            try {
                brigade->ComputeAIRoleScore(role);
            } catch (const RV3Exception&) {  // a skill level beyond the table
            }
        }
        try {
            std::unique_ptr<RV3XMLTree> stats;
            brigade->BuildStatsXML(stats);
            if (!stats || stats->GetChildren().size() != 3) fuzz::Fail("a stats block has three groups");
        } catch (const RV3Exception&) {  // a value beyond the integer range, a skill text that is no markup
        } catch (const RV3LanguageException&) {  // a skill level with no text
        }
    }
}

// Building definitions are read by a kind that makes no buildings.
struct ReadingBuildingKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

void ReadBuildingData(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    fuzz::Session session;
    RegisterGameEntityClasses(session.Entities());
    session.Entities().RegisterClass(&RV3EntityTypePrototypeOf<ReadingBuildingKind>::Instance(), "building");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string definitions = bytes.substr(0, split);
    try {
        session.LoadEntityFile(reinterpret_cast<const uint8_t*>(definitions.data()), definitions.size());
        if (split != std::string::npos) {
            const std::string text = bytes.substr(split + 1);
            RV3ConfigNode root(&session.App(), std::string(), 0);
            root.ParseText(text.c_str(), text.size());
            for (const auto& table : root.Children())
                if (table->GetName() == "globals") KVEntityBuildingType::LoadConstantBlocks(*table, &session.Entities());
        }
    } catch (const RV3Exception&) {
    } catch (const RV3LanguageException&) {
        // An "article" or message the string table does not know: the table's own refusal.
    }
    for (const auto& [key, type] : session.Entities().Types())
        if (auto* building = dynamic_cast<KVEntityBuildingType*>(type.get())) {
            building->ResolveMeshTemplates(nullptr, nullptr);
            if (building->GetStageCount() == 0) fuzz::Fail("a building type without stages was kept");
        }
}

void LoadCommandErrorTexts(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    fuzz::Session session;
    session.PutFile("resources\\data\\commanderrors.xnt", std::string(reinterpret_cast<const char*>(data), size));
    try {
        KVEntityCommandType::LoadErrorTexts(&session.App());
    } catch (const RV3Exception&) {
    } catch (const RV3LanguageException&) {
    }
    for (int code = 0; code < KVEntityCommandType::kErrorCodes; ++code)
        for (int mode = 0; mode < 3; ++mode) {
            RV3MacroString text;
            try {
                FormatCommandErrorText(nullptr, code, text, mode);
            } catch (const RV3LanguageException&) {
                // A text name without a TITLE: the string table says so.
            }
        }
    KVEntityCommandType::LoadErrorTexts(nullptr);
}

// The three layouts a saved member may name, from fixed definitions.
struct SavedFormationTypes {
    template <class Type>
    static std::unique_ptr<Type> Make(const std::string& keys) {
        RV3ConfigNode root(nullptr, std::string(), 0);
        const std::string text = "<entity><class>formation</class><type>saved</type>" + keys + "</entity>";
        root.ParseText(text.c_str(), text.size());
        return std::make_unique<Type>(nullptr, root.Children().front().get());
    }
    static KVEntityFormationType* Lookup(const void* context, FormationKind kind) {
        const auto& types = *static_cast<const SavedFormationTypes*>(context);
        switch (kind) {
        case FormationKind::Line: return types.box.get();
        case FormationKind::Wedge: return types.wedge.get();
        case FormationKind::Circle: return types.circle.get();
        default: return nullptr;
        }
    }
    std::unique_ptr<KVEntityFormationBoxType> box =
        Make<KVEntityFormationBoxType>("<formationtype>Line</formationtype><staggered>true</staggered>");
    std::unique_ptr<KVEntityFormationWedgeType> wedge = Make<KVEntityFormationWedgeType>("<formationtype>Wedge</formationtype>");
    std::unique_ptr<KVEntityFormationCircleType> circle =
        Make<KVEntityFormationCircleType>("<formationtype>Circle</formationtype><minrows>1</minrows>");
};

void ReadSavedFormation(const uint8_t* data, std::size_t size) {
    // A document the parser refuses is reported in the engine's texts, whichever input ran first.
    fuzz::LoadStrings();
    const SavedFormationTypes types;
    try {
        RV3XMLTree element;
        element.LoadTextFromMemory(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
        std::unique_ptr<KVEntityFormation> formation =
            KVEntityFormation::ReadSavedMember(element, &SavedFormationTypes::Lookup, &types, 12);
        if (!formation) return;
        for (uint32_t i = 0; i < formation->GetPositions().size(); ++i) formation->GetPosition(i);
        RV3XMLTree written(L"formation");
        KVEntityFormation::WriteSavedMember(formation.get(), false, written);
        std::ostringstream text;
        written.WriteIndented(text, "", false);
        RV3XMLTree reread;
        reread.LoadTextFromMemory(text.str());
        std::unique_ptr<KVEntityFormation> again =
            KVEntityFormation::ReadSavedMember(reread, &SavedFormationTypes::Lookup, &types, 12);
        if (!again || again->GetCount() != formation->GetPositions().size()) std::abort();
    } catch (const RV3Exception&) {
    } catch (const rv3::BadLexicalCast&) {  // a number that is no number, as every saved-game reader refuses it
    }
}

// An object mesh of that name: positions (x, y, z each) and triangles.
void DefineFuzzCoverMesh(RV3EntityManager& entities, const std::string& name, const std::vector<float>& positions,
                         const std::vector<uint16_t>& triangles) {
    if (!entities.DefineEntityType("objectmesh", name)) return;
    auto& type = *dynamic_cast<RV3EntityObjectMeshType*>(entities.FindEntityType("objectmesh", name, kRV3ClassOBJM));
    type.vertexCount = static_cast<int32_t>(positions.size() / 3);
    type.faceCount = static_cast<int32_t>(triangles.size() / 3);
    type.indices = std::make_unique<uint16_t[]>(triangles.size());
    std::copy(triangles.begin(), triangles.end(), type.indices.get());
    auto map = std::make_unique<RV3VertexMap>("position", 1, 3, 3, type.vertexCount);
    std::copy(positions.begin(), positions.end(), map->FloatData());
    type.vertexMaps.push_back(std::move(map));
}

// Whether building the type's meshes stays within a fuzz input's time.
bool CheapToBuild(const KVGroundCover& type) {
    double points = 0;
    for (const auto& clump : type.GetClumps()) {
        const double reach = std::floor(std::max(2.0 * clump->radius / clump->spacing - 1.0, 0.0)) * 0.5;
        const double perAxis = 2.0 * reach / clump->spacing + 1.0;
        if (!std::isfinite(perAxis)) return false;
        points += perAxis * perAxis;
    }
    return points <= 250000;
}

// The counts of the type's first cached mesh, or (-1, -1) when building it is refused.
std::pair<int32_t, int32_t> BuildSmallestMesh(KVGroundCover& type) {
    try {
        type.BuildPatchMesh(1, 0, nullptr);
    } catch (const RV3Exception&) {
        return {-1, -1};
    }
    const RV3EntityObjectMeshType* mesh = type.GetMeshCache().back()->GetMeshType();
    if (!mesh) std::abort();
    return {mesh->vertexCount, mesh->faceCount};
}

// Every clump's fade at a few distances: 0 outside the clumps, between 0 and 1 for finite bands.
void CheckFades(const KVGroundCover& type) {
    const auto& clumps = type.GetClumps();
    for (int32_t clump = -1; clump <= static_cast<int32_t>(clumps.size()); ++clump)
        for (float distance : {-1.0f, 0.0f, 0.01f, 4.0f, 8.0f, 10.0f, 1e9f}) {
            const float fade = type.GetFadeFactor(clump, distance);
            if (clump < 0 || clump == static_cast<int32_t>(clumps.size())) {
                if (fade != 0.0f) std::abort();
                continue;
            }
            const auto& range = clumps[static_cast<std::size_t>(clump)]->fadeRange;
            if (std::all_of(range.begin(), range.end(), [](float v) { return std::isfinite(v); }) &&
                !(fade >= 0.0f && fade <= 1.0f))
                std::abort();
        }
}

void LoadGroundCoverTable(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.PutFile("resources\\data\\groundcover.xnt", std::string(reinterpret_cast<const char*>(data), size));
    const auto defineMeshes = [&session] {
        DefineFuzzCoverMesh(session.Entities(), "blade", {-0.02f, 0, 0, 0.02f, 0, 0, 0, 0.2f, 0}, {0, 1, 2});
        DefineFuzzCoverMesh(session.Entities(), "tuft",
                            {-0.05f, 0, -0.05f, 0.05f, 0, -0.05f, -0.05f, 0.1f, 0.05f, 0.05f, 0.1f, 0.05f},
                            {0, 1, 2, 2, 1, 3});
    };
    defineMeshes();
    RV3App& app = session.App();
    std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> built;
    app.AdoptGame(std::make_unique<KVGame>(&app));
    auto& game = static_cast<KVGame&>(*app.GetGame());
    try {
        game.LoadGroundCover();
    } catch (const RV3Exception&) {
    }
    for (const auto& type : game.GetGroundCoverTypes()) {
        CheckFades(*type);
        if (CheapToBuild(*type)) built.emplace_back(type->GetName(), BuildSmallestMesh(*type));
    }
    // The types hold entities of the meshes: they go before the meshes.
    app.AdoptGame(nullptr);

    // A later run knows none of the meshes and reads what the first one cached.
    session.Entities().Clear();
    RegisterEngineEntityClasses(session.Entities());
    defineMeshes();
    for (const auto& [name, counts] : built) {
        if (counts.first < 0) continue;
        const std::string entry = "<g><gcpatch name=\"" + name + "\"/></g>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(entry.c_str(), entry.size());
        KVGroundCover again(&app, *root.Children().front()->Children().front());
        bool cached = false;
        try {
            cached = plat::fs::Current().Exists(KVGroundCover::CacheFolder(&app) + "/" + name + "_1_0.xnt");
        } catch (const std::exception&) {
        }
        if (cached && BuildSmallestMesh(again) != counts) std::abort();
    }
}

// The strategy map's view: a distance inside every default band, the map fully shown.
class FuzzMapView : public KVStrategyMapView {
public:
    float GetViewDistance() const override { return 300.0f; }
    float GetStrategyMapBlend() const override { return 1.0f; }
    const KVQuestObjective* GetHighlightedObjective() const override { return nullptr; }
    void ListAlerts(uint32_t, std::vector<Alert>&) const override {}
};

void LoadStrategyMap(const uint8_t* data, std::size_t size) {
    fuzz::Session session(true);
    RV3App& app = session.App();
    session.PutFile("resources\\data\\strategymap.xml", std::string(reinterpret_cast<const char*>(data), size));
    FuzzMapView view;
    KVVectorMap map(&app);
    map.SetView(&view);
    map.SetViewRect({-5000.0f, -5000.0f, 5000.0f, 5000.0f});
    try {
        map.Load(KVVectorMap::kDefaultFile);
    } catch (const RV3Exception&) {
        return;
    }
    for (int frame = 0; frame < 2; ++frame) {
        map.Think(16.0f);
        map.RenderMap();
    }
    map.UpdateFogTexture();
    map.ReleaseLayerBuffers();
}

void ReadFactionData(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    fuzz::Session session;
    brigadereader::RegisterReadingBrigadeClass(session.Entities());
    RegisterGameEntityClasses(session.Entities());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string definitions = bytes.substr(0, split);
    try {
        session.LoadEntityFile(reinterpret_cast<const uint8_t*>(definitions.data()), definitions.size());
        if (split != std::string::npos) {
            const std::string text = bytes.substr(split + 1);
            brigadereader::LoadGlobalsText(session.Entities(), &session.App(), text);
            RV3ConfigNode root(&session.App(), std::string(), 0);
            root.ParseText(text.c_str(), text.size());
            for (const auto& table : root.Children())
                if (table->GetName() == "globals") KVEntityFactionType::LoadConstantBlocks(*table, &session.Entities());
        }
    } catch (const RV3Exception&) {
    } catch (const RV3LanguageException&) {
        // An "article" the string table does not know: the table's own refusal.
    }
    for (const auto& [key, type] : session.Entities().Types()) {
        auto* factionType = dynamic_cast<KVEntityFactionType*>(type.get());
        if (!factionType) continue;
        const std::array<float, 4> cell = factionType->GetShieldRect();
        for (const float edge : cell)
            if (!std::isfinite(edge)) fuzz::Fail("a shield cell lies inside the atlas");
        try {
            std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(factionType);
            auto* faction = dynamic_cast<KVEntityFaction*>(made.get());
            if (!faction) fuzz::Fail("a faction type makes a faction");
            if (faction->GetBrigadeTypes().size() != factionType->GetBrigadeEntities().size())
                fuzz::Fail("a faction fields every brigade type its type names");
            faction->GetName();
            faction->GetAdjective();
        } catch (const RV3Exception&) {  // a brigade type the data lacks, a name the table lacks
        } catch (const RV3LanguageException&) {
        }
    }
}

void ReadAITables(const uint8_t* data, std::size_t size) {
    RV3ConfigNode document(nullptr, std::string(), 0);
    std::array<float, KVAIConstants::kThreatClassCount> threat{};
    KVAIConstants tables;
    try {
        document.ParseText(reinterpret_cast<const char*>(data), size);
        for (const auto& root : document.Children())
            if (root->GetName() == "globals") tables.LoadGlobals(*root, threat);
    } catch (const RV3Exception&) {          // markup that is no document, an unknown kind or class
    } catch (const rv3::BadLexicalCast&) {  // a value that is no number
    }
}

}  // namespace

int FuzzGameData(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0]) {
    case 0: LoadEntityFile(data + 1, size - 1); break;
    case 'C': LoadCommandErrorTexts(data + 1, size - 1); break;
    case 1: ReadSavedFormation(data + 1, size - 1); break;
    case 'G': LoadGroundCoverTable(data + 1, size - 1); break;
    case 'B': ReadBrigadeData(data + 1, size - 1); break;
    case 'S': LoadStrategyMap(data + 1, size - 1); break;
    case 'U': ReadBuildingData(data + 1, size - 1); break;
    case 'A': ReadAITables(data + 1, size - 1); break;
    case 'F': ReadFactionData(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzGameData(data, size); }
#endif
