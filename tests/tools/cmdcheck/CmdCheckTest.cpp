#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestHome.h"
#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kDataFolder = std::string(KESTRION_TEST_DATA_DIR) + "/../../data";

}  // namespace

TEST(cmdcheck, TheProjectsDataListsNothing) {
    const ToolRunResult run = RunTool("cmdcheck", kDataFolder + " 2>&1");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(cmdcheck, ListsAnArticleWithoutTextAMissingContextOrderASlotBeyondTheAtlasAndAnUnnamedProgress) {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "cmdcheck";
    fs::remove_all(folder);
    fs::create_directories(folder / "resources" / "data");
    // Every needed order but "rebel", one of them without an article and one with slot 64; two
    // show a progress tag, which names the order: picking up cargo has that name, camping not.
    // Pulling down and building are work their target counts, whose tag names the order whatever
    // the flags: "enter", made a pulling down here, has no such name; building the mine has.
    std::ofstream file(folder / "resources" / "data" / "commands.xnt");
    for (const char* name :
         {"walk", "run", "stop", "formationcolumn", "formationline", "formationopen", "formationwedge",
          "formationchevron", "formationcircle", "formationring", "formationconvex", "formationconcave",
          "formationmenu", "formationadvanced", "formationback", "camp", "campbreak", "deboardunits",
          "lockcameraselect", "centercameraselect", "selecthomecity", "move", "movebeach", "moveroughwater",
          "attack", "attackrange", "execute", "boardship", "slavemerge", "attachleader", "pickupcargo", "capture",
          "cancel", "siege", "settle", "entercity", "movesupplyrange", "changehome", "dropcargocity",
          "dismantlecitydefenses", "constructcitydefenses", "extinguishcrops", "burncrops", "enter", "dropcargo",
          "constructmine"}) {
        const std::string type(name);
        file << "<entity><class>command</class><type>" << type << "</type>";
        if (type != "stop") file << "<article>cmd" << type << "</article>";
        if (type == "walk") file << "<btniconslot>64</btniconslot>";
        if (type == "camp" || type == "pickupcargo") file << "<showactivetag>true</showactivetag>";
        if (type == "enter") file << "<command>Destruct</command>";
        if (type == "constructmine") file << "<command>Construct</command>";
        file << "</entity>\n";
    }
    file.close();
    const ToolRunResult run = RunTool("cmdcheck", folder.string() + " 2>&1");
    EXPECT_EQ(run.out, "iconslot walk 64\narticle stop\nprogress camp\nprogress enter\nundefined rebel\n");
    EXPECT_EQ(run.exitCode, 1);
    fs::remove_all(folder);
}
