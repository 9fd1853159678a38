// brigadetypes: shows the brigade types of a data folder as the game reads them, so that a data
// author can check a type before a game runs.
//
//   brigadetypes [--strings FOLDER] DIR
//
// Loads every entity file (*.xnt, *.ent) under DIR but the globals table, then the brigade
// constants of DIR/globals.xnt (or DIR/resources/data/globals.xnt), against the game's string
// tables, and prints each brigade type in name order: its sub class, its unit composition (unit
// type, minimum, maximum, weight), its formation slots, its 17 constants (their names without
// "const") and its 14 AI role scores. A definition the loader refuses ends the run with the
// loader's message, exit status 1.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BrigadeDataFolder.h"
#include "ToolFiles.h"
#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "game/units/KVEntityUnitType.h"

namespace {

namespace fs = std::filesystem;

const char* const kSubclassNames[] = {"none",    "general", "worker",  "catapult", "sheep",
                                      "migrant", "caravan", "trireme", "escort",   "slave"};
const char* const kRoleNames[] = {"none",         "raider",         "raidersupport", "raiderheavy", "defender",
                                  "garrison",     "sieger",         "offensesupport", "siegeequipment",
                                  "builder",      "miner",          "foodcarrier",   "transport",   "navalcombat"};

void Print(const KVBrigadeType& type) {
    const auto subclass = static_cast<std::size_t>(type.GetSubclass());
    std::printf("%s: subclass %s\n", type.GetTypeName().c_str(), subclass < 10 ? kSubclassNames[subclass] : "?");
    for (const KVBrigadeType::CompositionEntry& entry : type.GetComposition())
        std::printf("  unit %s %d %d %g\n", entry.unitType ? entry.unitType->GetName().c_str() : "?", entry.minimum,
                    entry.maximum, static_cast<double>(entry.weight));
    for (int32_t kind = 1; kind < kFormationKindCount; ++kind)
        if (const KVEntityFormationType* formation = type.GetFormationType(static_cast<FormationKind>(kind)))
            std::printf("  formation %s %s %s\n", FormationKindName(kind), formation->GetClassName().c_str(),
                        formation->GetTypeName().c_str());
    std::printf("  constants");
    for (int32_t i = 0; i < KVBrigadeType::kConstantCount; ++i)
        std::printf(" %s=%g", KVBrigadeType::kConstantNames[i] + 5,
                    static_cast<double>(type.GetConstants()[static_cast<std::size_t>(i)]));
    std::printf("\n  roles");
    for (int32_t role = 0; role < KVBrigadeType::kAIRoleCount; ++role)
        std::printf(" %s=%g", kRoleNames[role], static_cast<double>(type.GetAIRoleScore(role)));
    std::printf("\n");
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    if (args.size() != 1) {
        std::fputs("usage: brigadetypes [--strings FOLDER] DIR\n", stderr);
        return 2;
    }
    const fs::path data(args[0]);
    if (!fs::is_directory(data)) {
        std::fprintf(stderr, "brigadetypes: %s is no folder\n", args[0].c_str());
        return 2;
    }
    brigadereader::ReadingSession session;
    brigadereader::LoadDataFolder(session, data, [](const std::string&) {});
    for (const auto& [key, type] : session.entities.Types())
        if (const auto* brigade = dynamic_cast<const KVBrigadeType*>(type.get())) Print(*brigade);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("brigadetypes", [&] { return Run(args); });
}
