// cmdcheck: finds, before a run, the command data the game would stumble on.
//
//   cmdcheck [--strings FOLDER] DATA
//
// Reads every command definition of the entity files (*.xnt, *.ent) under
// the folder DATA and its "resources/data/commanderrors.xnt", against the
// game's string tables (built, or from FOLDER), and lists one problem a line:
//   article NAME          a definition whose "article" is missing, empty or
//                         names a text without a TITLE
//   error KEY             an error key the game does not know, or whose text
//                         has no TITLE
//   undefined NAME        a button or context order no definition defines
//   iconslot NAME SLOT    a "btniconslot" beyond the 8 x 8 icon atlas
//   progress NAME         a definition whose progress tag ("showprogress" or
//                         "showactivetag") names its order by a COMMANDNAME
//                         text its article lacks, or an order of a kind its
//                         target runs as work of its own (building, pulling
//                         down, besieging, taking over, rescuing, executing,
//                         burning or putting out a fire),
//                         whose tag over the target always names it: the tag
//                         would stop the game
// Exit status 1 when anything is listed, 0 when nothing is.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

namespace fs = std::filesystem;

// The kinds of order (a definition's "command") that the target counts as its own running work,
// whose progress tag over the target names the order whatever the definition's flags say.
const char* const kTargetWorkKinds[] = {"Construct", "Destruct", "Siege",         "Capture",        "Rescue",
                                        "Execute",   "BurnCrops", "ExtinguishCrops", "DestroyCargo", "ExtinguishCargo"};

// The definitions the interface asks for by name: the brigade panel's
// buttons, the context orders of a click and those made by name in code.
const char* const kNeededNames[] = {
    "walk", "run", "stop", "formationcolumn", "formationline", "formationopen", "formationwedge",
    "formationchevron", "formationcircle", "formationring", "formationconvex", "formationconcave",
    "formationmenu", "formationadvanced", "formationback", "camp", "campbreak", "deboardunits",
    "lockcameraselect", "centercameraselect", "selecthomecity", "move", "movebeach", "moveroughwater", "attack",
    "attackrange", "execute", "boardship", "slavemerge", "attachleader", "pickupcargo", "capture", "cancel",
    "siege", "settle", "entercity", "movesupplyrange", "changehome", "dropcargocity", "dismantlecitydefenses",
    "constructcitydefenses", "extinguishcrops", "burncrops", "enter", "dropcargo", "constructmine", "rebel",
};

// The text of the first child of that name; false when there is none.
bool ChildText(RV3ConfigNode& node, const char* name, std::string& out) {
    node.Rewind();
    if (!node.FindChild(name)) return false;
    out.clear();
    node.Scan("%s", &out);
    return true;
}

bool HasField(const std::string& name, const char* field) {
    const RV3Language& table = GetLanguage(kLanguageKV);
    uint32_t index = 0, key = 0;
    return table.TryGetIndex(name, index) && table.TryGetIndex(field, key) && table.HasPairString(index, key);
}

bool HasTitle(const std::string& name) { return HasField(name, "TITLE"); }

class Checker {
public:
    void ReadEntityFile(const fs::path& path) {
        const std::string text = "<entities>" + toolsupport::ReadFileText(path) + "</entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) ReadDefinition(*definition);
    }

    void ReadErrors(const fs::path& path) {
        if (!fs::exists(path)) return;
        const std::string text = toolsupport::ReadFileText(path);
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& top : root.Children()) {
            if (top->GetName() != "commanderrors") continue;
            top->Rewind();
            while (top->FindChild("string")) {
                RV3ConfigNode& entry = *top->CurrentChild();
                const std::string key = entry.GetAttribute("cmderr");
                std::string name;
                top->Scan("%s", &name);
                bool known = true;
                try {
                    KVEntityCommandType::GetCommandErrorByName(key);
                } catch (const RV3Exception&) {
                    known = false;
                }
                if (!known || (!name.empty() && !HasTitle(name))) List("error " + key);
            }
        }
    }

    void CheckNeededNames() {
        for (const char* name : kNeededNames)
            if (!m_defined.count(name)) List(std::string("undefined ") + name);
    }

    bool Listed() const { return m_listed; }

private:
    void ReadDefinition(RV3ConfigNode& definition) {
        std::string className, typeName, article, slot;
        if (!ChildText(definition, "class", className) || className != "command") return;
        ChildText(definition, "type", typeName);
        m_defined.insert(typeName);
        if (!ChildText(definition, "article", article) || article.empty() || !HasTitle(article))
            List("article " + typeName);
        if (ChildText(definition, "btniconslot", slot) && std::strtoll(slot.c_str(), nullptr, 10) > 63)
            List("iconslot " + typeName + " " + slot);
        bool showsProgress = false;
        std::string flag, kind;
        for (const char* key : {"showprogress", "showactivetag"})
            if (ChildText(definition, key, flag) && (flag == "true" || flag == "1")) showsProgress = true;
        if (ChildText(definition, "command", kind))
            for (const char* worked : kTargetWorkKinds)
                if (kind == worked) showsProgress = true;
        if (showsProgress && !article.empty() && !HasField(article, "COMMANDNAME")) List("progress " + typeName);
    }

    void List(const std::string& line) {
        std::printf("%s\n", line.c_str());
        m_listed = true;
    }

    std::set<std::string> m_defined;
    bool                  m_listed = false;
};

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    if (args.size() != 1) {
        std::fputs("usage: cmdcheck [--strings FOLDER] DATA\n", stderr);
        return 2;
    }
    const fs::path data(args[0]);
    if (!fs::is_directory(data)) {
        std::fprintf(stderr, "cmdcheck: %s is no folder\n", args[0].c_str());
        return 2;
    }
    Checker checker;
    for (const fs::path& file : toolsupport::EntityFilesUnder(data))
        if (file.filename() != "commanderrors.xnt") checker.ReadEntityFile(file);
    checker.ReadErrors(data / "resources" / "data" / "commanderrors.xnt");
    checker.CheckNeededNames();
    return checker.Listed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("cmdcheck", [&] { return Run(args); });
}
