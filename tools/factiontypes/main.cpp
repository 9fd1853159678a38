// factiontypes: shows the faction types of a data folder as the game reads them, so that a data
// author can check a faction before a game runs.
//
//   factiontypes [--strings FOLDER] DIR
//
// Loads every entity file (*.xnt, *.ent) under DIR but the globals table, then the faction and
// brigade constants of DIR/globals.xnt (or DIR/resources/data/globals.xnt), against the game's
// string tables, and prints each faction type in name order: its name and adjective texts, its
// shield cell, its interface and unit colours, its unit shields, the brigade types it fields
// (resolved as a faction of it resolves them) and its recruitment bias. A definition the loader
// refuses, or a brigade type that names no type, ends the run with the loader's message, exit
// status 1.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../brigadetypes/BrigadeDataFolder.h"
#include "ToolFiles.h"
#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

namespace fs = std::filesystem;

const char* const kShieldTypeNames[KVEntityFactionType::kShieldTypeCount] = {"normal", "peltast", "sail"};

// The text, or "(none)" when the string table has none for the faction.
template <class Read>
std::string TextOrNone(Read&& read) {
    try {
        return ToUTF8(read());
    } catch (const RV3Exception&) {
        return "(none)";
    }
}

void PrintColour(const char* label, const RV3Color& colour) {
    std::printf(" %s %g %g %g %g", label, static_cast<double>(colour.red), static_cast<double>(colour.green),
                static_cast<double>(colour.blue), static_cast<double>(colour.alpha));
}

void Print(KVEntityFactionType& type) {
    // A faction of the type resolves its brigade types, raising for one the data lacks.
    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(&type);
    auto* faction = dynamic_cast<KVEntityFaction*>(made.get());
    if (!faction) RV3_THROW(RV3Exception, "The faction type " + type.GetTypeName() + " makes no faction", "factiontypes");
    std::printf("%s: name \"%s\" adjective \"%s\"\n", type.GetTypeName().c_str(),
                TextOrNone([&] { return faction->GetName(); }).c_str(),
                TextOrNone([&] { return faction->GetAdjective(); }).c_str());
    std::printf("  shield slot %d (column %d, row %d)\n", type.GetShieldSlot(), type.GetShieldSlot() % 16,
                type.GetShieldSlot() / 16);
    std::printf("  colours");
    PrintColour("gui", type.GetGuiColour());
    PrintColour("unit", type.GetUnitColours()[0]);
    PrintColour("/", type.GetUnitColours()[1]);
    std::printf("\n  unit shields");
    for (int32_t shield = 0; shield < KVEntityFactionType::kShieldTypeCount; ++shield) {
        const auto [first, last] = type.GetUnitShields(shield);
        std::printf(" %s %d-%d", kShieldTypeNames[shield], first, last);
    }
    std::printf("\n  brigades");
    if (faction->GetBrigadeTypes().empty()) std::printf(" (none)");
    for (const KVBrigadeType* brigade : faction->GetBrigadeTypes()) std::printf(" %s", brigade->GetTypeName().c_str());
    std::printf("\n  recruitment bias %g\n", static_cast<double>(type.GetRecruitmentBias()));
}

void LoadFactionConstants(RV3EntityManager& entities, RV3EntityHost* host, const std::string& text) {
    RV3ConfigNode root(host, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& table : root.Children())
        if (table->GetName() == "globals") KVEntityFactionType::LoadConstantBlocks(*table, &entities);
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    if (args.size() != 1) {
        std::fputs("usage: factiontypes [--strings FOLDER] DIR\n", stderr);
        return 2;
    }
    const fs::path data(args[0]);
    if (!fs::is_directory(data)) {
        std::fprintf(stderr, "factiontypes: %s is no folder\n", args[0].c_str());
        return 2;
    }
    brigadereader::ReadingSession session;
    brigadereader::LoadDataFolder(session, data, [&](const std::string& globals) {
        LoadFactionConstants(session.entities, &session.app, globals);
    });
    for (const auto& [key, type] : session.entities.Types())
        if (auto* faction = dynamic_cast<KVEntityFactionType*>(type.get())) Print(*faction);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("factiontypes", [&] { return Run(args); });
}
