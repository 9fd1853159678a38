/*
 * Runs the rv3-entities tool over the fixture folder and compares its whole report with a fixed
 * text: the loader's messages, the type list and the anonymous names. A second test has the tool
 * load the folder twice in one process and expects the second pass to yield nothing but refusals.
 * The last test tells the exit codes for bad arguments apart. The expected text is shared by the
 * first two tests, so a changed fixture file usually means changing that text and the definition
 * count together.
 */
#include <gtest/gtest.h>

#include "ToolRun.h"
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// stderr is left out of the captured text.
ToolRunResult RunEntitiesTool(const std::string& arguments) { return RunTool("rv3-entities", arguments); }

// The path is wrapped in single quotes so that the shell takes it as one word even if it holds
// spaces.
std::string Fixtures() { return "'" + std::string(KESTRION_TEST_DATA_DIR) + "/entities'"; }

// A final newline adds no empty last line: "a\nb\n" gives two entries, so the size can be compared
// with a count of messages.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The loader's debugger lines file by file (*.xnt, then *.ent), every type
// with the ids it answers, and the anonymous type of the cart's inline part.
// A page type without "firstlinecorrect" says so; the text input's own page
// type, which no file defines, says nothing.
const char* const kFirstLoad =
    "Parsing Config File gui.xnt ...\n"
    "TODO: Deprecate page layouts with firstlinecorrect\n"
    "Done\n"
    "Parsing Config File meshes.xnt ...\n"
    "Done\n"
    "Parsing Config File repeated.xnt ...\n"
    "Entity type defined twice. Class: objectmesh, Type: crate\n"
    "Done\n"
    "Parsing Config File requires_a.xnt ...\n"
    "Done\n"
    "Parsing Config File requires_b.xnt ...\n"
    "Entity type defined twice. Class: guibutton, Type: okbutton\n"
    "Done\n"
    "Parsing Config File short.xnt ...\n"
    "Failed\n"
    "Parsing Config File unregistered.xnt ...\n"
    "Done\n"
    "Parsing Config File vars.xnt ...\n"
    "Done\n"
    "Parsing Config File notes.ent ...\n"
    "Failed\n"
    "Parsing Config File spaced.ent ...\n"
    "Done\n"
    "Parsing Config File tent.ent ...\n"
    "Done\n"
    "types:\n"
    "compoundmesh|cart\tCMPM MESH UNKN\n"
    "console|console\tSCNE WIND UNKN\n"
    "guibutton|close\tGBTN GUIE WIND UNKN\n"
    "guibutton|okbutton\tGBTN GUIE WIND UNKN\n"
    "guiframe|border\tGFRM GSPG GUIE WIND UNKN\n"
    "guihscrollbar|hbar\tGHSC GSCR GUIE WIND UNKN\n"
    "guiinputbox|askname\tINBX MSBX SCNE WIND UNKN\n"
    "guiinput|namefield\tGINP GUIE WIND UNKN\n"
    "guimessagebox|alert\tMSBX SCNE WIND UNKN\n"
    "guipage|article\tGPLO GUIE WIND UNKN\n"
    "guiscene|menu\tSCNE WIND UNKN\n"
    "guiscene|title\tSCNE WIND UNKN\n"
    "guispritegroup|badge\tGSPG GUIE WIND UNKN\n"
    "guisprite|icon\tGSPR GUIE WIND UNKN\n"
    "guivscrollbar|vbar\tGVSC GSCR GUIE WIND UNKN\n"
    "guiwindow|gauge\tWIND UNKN\n"
    "guiwindow|panel\tWIND UNKN\n"
    "loftmesh|wall\tLFTM MESH UNKN\n"
    "morphmesh|banner\tMORM MESH UNKN\n"
    "objectmesh|barrel\tOBJM MESH UNKN\n"
    "objectmesh|crate\tOBJM MESH UNKN\n"
    "objectmesh|tent\tOBJM MESH UNKN\n"
    "primitivemesh|Anon0\tPRIM MESH UNKN\n"
    "skeleton|archer\tSKEL UNKN\n"
    "skeleton|horse\tSKEL UNKN\n"
    "skeleton|rider\tSKEL UNKN\n"
    "spritemesh|flag\tSPRM MESH UNKN\n"
    "terrainpatch|meadow\tTPCH UNKN\n"
    "anonymous types:\n"
    "Anon0\tprimitivemesh\n";

TEST(entity_tool, LoadsTheFolderAndListsTypesIdsAndAnonymousNames) {
    const ToolRunResult result = RunEntitiesTool(Fixtures());
    EXPECT_EQ(result.exitCode, 0);
    // The full comparison also fixes the order of files and types, so a reordered listing fails
    // here even when its content is the same.
    EXPECT_EQ(result.out, kFirstLoad);
}

// Loading the same definitions again must neither replace a type nor add one; each is refused with
// a message.
TEST(entity_tool, ASecondLoadOnlyRefusesDuplicates) {
    const ToolRunResult result = RunEntitiesTool("--twice " + Fixtures());
    EXPECT_EQ(result.exitCode, 0);
    const std::string marker = "second pass:\n";
    const std::size_t at = result.out.find(marker);
    ASSERT_NE(at, std::string::npos) << result.out;
    // What stands before the marker must equal a plain single load, so asking for the second pass
    // may not alter the first.
    EXPECT_EQ(result.out.substr(0, at), kFirstLoad);
    const std::vector<std::string> second = Lines(result.out.substr(at + marker.size()));
    EXPECT_EQ(second.size(), 28u) << "one line per definition in the files";
    // Searching backwards from position 0 can match just at the start of the line, which makes
    // this a prefix test. A "Parsing Config File" line in the second pass would fail it.
    for (const std::string& line : second)
        EXPECT_EQ(line.rfind("Entity type defined twice. Class: ", 0), 0u) << line;
    // The tent is defined in tent.ent, the last file in load order, so its refusal comes last.
    EXPECT_EQ(second.back(), "Entity type defined twice. Class: objectmesh, Type: tent");
}

TEST(entity_tool, RefusesBadArguments) {
    // Status 2 stands for a command line the tool can't accept, here no folder or an unknown
    // option; status 1 stands for a well-formed call whose folder does not exist.
    EXPECT_EQ(RunEntitiesTool("2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunEntitiesTool("--bogus " + Fixtures() + " 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunEntitiesTool("/nonexistent/folder 2>/dev/null").exitCode, 1);
}

}  // namespace
