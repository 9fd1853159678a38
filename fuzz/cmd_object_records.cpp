// What a commandable object reads from outside: a map file's bases records
// and the command-object part of a saved game's element, and a cargo pile's
// definition. The first byte picks the reader, the rest is its input.
//
// Bases: records given one after another to a game of eight objects (IDs 1
// to 8) until the bytes run out or a record is refused; every base kept
// must name one of the objects. Saved part: an element read into a fresh
// object (refused only with the engine's errors or "Bad lexical cast.") must
// write an element that reads back to the same values. Cargo
// pile definition: configuration text read as a pile type; refused only
// with the engine's errors (the string table's for an unknown "article").
// Player faction: a scenario's "playerfaction" element read into the game
// of the three factions; refused only with "Player faction not found: "
// and the name, and otherwise naming a faction of that name (ASCII case
// ignored), which is written back under its own name.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "game/world/CmdObjectTestKinds.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityCargoPileType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using FuzzCmdObject = kvworldtest::PlainObject;

struct FuzzPileType : KVEntityCargoPileType {
    explicit FuzzPileType(RV3ConfigNode* definition) : KVEntityCargoPileType(nullptr, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A game of eight objects and the factions "neutral", "athens", "sparta".
class FuzzWorld {
public:
    FuzzWorld() {
        const char* names[] = {"neutral", "athens", "sparta"};
        for (size_t i = 0; i < m_types.size(); ++i) {
            m_types[i] = std::make_unique<kvworldtest::TestFactionType>(names[i]);
            game.GetFactionTable().AddFaction(new kvworldtest::TestFaction(m_types[i].get()));
        }
        for (uint32_t id = 1; id <= 8; ++id) {
            auto* object = new FuzzCmdObject(&host.app);
            object->SetID(id);
            game.RegisterCmdObject(KVCmdObject::Ref(m_objects.PushBack(object)));
        }
    }

private:
    // Before the game, which deletes its factions, so they outlive them.
    std::array<std::unique_ptr<kvworldtest::TestFactionType>, 3> m_types;

public:
    kvworldtest::TestApp host;
    KVGame&              game = host.game;

private:
    RV3PtrList<KVCmdObject> m_objects;
};

// The bytes laid out as the map file's base records (u32 object, u32 count,
// count x (u32 base, f32 value)); the map reader checks the counts, so a
// record here holds at most what the bytes left hold.
std::vector<KVMapFile::BaseRecord> BaseRecordsOf(RV3Buffer& map) {
    std::vector<KVMapFile::BaseRecord> records;
    while (map.GetSize() - map.Tell() >= 8) {
        KVMapFile::BaseRecord record;
        record.objectId = map.ReadUInt32();
        const uint32_t count = std::min(map.ReadUInt32(), static_cast<uint32_t>(map.GetSize() - map.Tell()) / 8);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t baseId = map.ReadUInt32();
            record.bases.push_back({baseId, map.ReadFloat()});
        }
        records.push_back(std::move(record));
    }
    return records;
}

void FuzzBases(const uint8_t* data, std::size_t size) {
    FuzzWorld world;
    RV3Buffer map;
    map.WriteRaw(static_cast<uint32_t>(size), data);
    map.Seek(0, 0);
    try {
        for (const KVMapFile::BaseRecord& record : BaseRecordsOf(map)) KVCmdObject::LoadBases(record, world.game);
    } catch (const RV3Exception&) {
    }
    for (uint32_t id = 1; id <= 8; ++id)
        for (const auto& [baseId, record] : world.game.FindCmdObject(id)->GetBases())
            if (baseId < 1 || baseId > 8 || !record.base.IsValid() || record.base->GetID() != baseId)
                fuzz::Fail("a base names no object of the game");
}

std::string SavedPartText(KVCmdObject& object) {
    RV3XMLTree element(L"cmdobject");
    object.Save(element);
    std::stringbuf text;
    element.WriteText(text);
    return text.str();
}

void FuzzSavedPart(const uint8_t* data, std::size_t size) {
    FuzzWorld world;
    FuzzCmdObject object(&world.host.app);
    try {
        RV3XMLTree element;
        element.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size));
        object.Load(element);
    } catch (const RV3Exception&) {
        return;
    } catch (const rv3::BadLexicalCast&) {  // a number that is no number, as every saved-game reader refuses it
        return;
    }
    const std::string written = SavedPartText(object);
    const uint32_t    id = object.GetID();
    object.SetID(0);  // the ID is free for the object read back
    FuzzCmdObject again(&world.host.app);
    RV3XMLTree reread;
    reread.LoadTextFromMemory(written);
    again.Load(reread);
    if (again.GetID() != id || again.GetOwnFaction() != object.GetOwnFaction() ||
        again.GetCaptorFaction() != object.GetCaptorFaction() || again.GetScriptTag() != object.GetScriptTag() ||
        SavedPartText(again) != written)
        fuzz::Fail("a command object's saved part does not read back the same");
}

void FuzzPileDefinition(const uint8_t* data, std::size_t size) {
    try {
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(reinterpret_cast<const char*>(data), size);
        for (const auto& child : root.Children()) FuzzPileType type(child.get());
    } catch (const RV3Exception&) {
    } catch (const RV3LanguageException&) {  // an "article" the string table does not name
    }
}

void FuzzPlayerFaction(const uint8_t* data, std::size_t size) {
    FuzzWorld world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    RV3XMLTree scenario;
    try {
        scenario.LoadTextFromMemory(text);
    } catch (const RV3Exception&) {
        return;
    }
    world.game.GetFactionTable().SetPlayerFactionIndex(0);
    try {
        world.game.GetFactionTable().ReadPlayerFaction(scenario);
    } catch (const RV3Exception& error) {
        if (std::string(error.what()).rfind("Player faction not found: ", 0) != 0)
            fuzz::Fail("an unknown player faction raised another error");
        if (world.game.GetPlayerFactionIndex() != 0) fuzz::Fail("a refused name changed the player's faction");
        return;
    }
    KVEntityFaction* player = world.game.GetFaction(world.game.GetPlayerFactionIndex());
    if (!player) fuzz::Fail("the player's faction is none of the game's");
    RV3XMLTree written(L"scenario");
    world.game.GetFactionTable().WritePlayerFaction(written);
    world.game.GetFactionTable().SetPlayerFactionIndex(0);
    world.game.GetFactionTable().ReadPlayerFaction(written);
    if (world.game.GetFaction(world.game.GetPlayerFactionIndex()) != player)
        fuzz::Fail("the player's faction does not read back by its name");
}

}  // namespace

int FuzzCmdObjectRecords(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    if (size == 0) return 0;
    switch (data[0] % 4) {
        case 0: FuzzBases(data + 1, size - 1); break;
        case 1: FuzzSavedPart(data + 1, size - 1); break;
        case 2: FuzzPileDefinition(data + 1, size - 1); break;
        default: FuzzPlayerFaction(data + 1, size - 1); break;
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return FuzzCmdObjectRecords(data, size);
}
#endif
