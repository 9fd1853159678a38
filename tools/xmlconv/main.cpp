// xmlconv: reads an XML document in either of the engine's forms (text or
// Fast Infoset, told apart by its first octets as the game does) and writes
// it in the form asked for.
//
//   xmlconv [--strings FOLDER] --to-fi IN OUT     Fast Infoset
//   xmlconv [--strings FOLDER] --to-text IN OUT   compact text XML
//   xmlconv [--strings FOLDER] --pretty IN [OUT]  indented text XML
//
// OUT "-" (and a missing OUT for --pretty) is standard output. Error texts
// come from the string tables the build makes, or from FOLDER (laid out as
// the game's working folder: lang.txt, Resources/Entities/*.str).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

enum class Form { FastInfoset, Text, Pretty };

struct Mode {
    const char* flag;
    Form        form;
    bool        outputOptional;
};

const Mode kModes[] = {
    {"--to-fi", Form::FastInfoset, false},
    {"--to-text", Form::Text, false},
    {"--pretty", Form::Pretty, true},
};

int Usage() {
    std::fputs("usage: xmlconv [--strings FOLDER] --to-fi IN OUT\n"
               "       xmlconv [--strings FOLDER] --to-text IN OUT\n"
               "       xmlconv [--strings FOLDER] --pretty IN [OUT]\n"
               "IN may be text XML or Fast Infoset; OUT \"-\" is standard output.\n",
               stderr);
    return 2;
}

void Write(const RV3XMLTree& tree, Form form, std::ostream& out) {
    switch (form) {
        case Form::FastInfoset:
            tree.WriteFastInfoset(out);
            break;
        case Form::Text:
            tree.WriteText(*out.rdbuf());
            break;
        case Form::Pretty:
            tree.WriteIndented(out, "", true);
            break;
    }
    out.flush();
}

int Convert(const std::string& input, Form form, const std::string& output) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide(input));
    if (output == "-") {
        Write(tree, form, std::cout);
        return std::cout ? 0 : 1;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "xmlconv: cannot create %s\n", output.c_str());
        return 1;
    }
    Write(tree, form, file);
    file.close();
    if (!file) {
        std::fprintf(stderr, "xmlconv: writing %s failed\n", output.c_str());
        return 1;
    }
    return 0;
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    if (args.empty()) return Usage();
    for (const Mode& mode : kModes) {
        if (args[0] != mode.flag) continue;
        if (args.size() == 3) return Convert(args[1], mode.form, args[2]);
        if (args.size() == 2 && mode.outputOptional) return Convert(args[1], mode.form, "-");
        return Usage();
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("xmlconv", [&] { return Run({argv + 1, argv + argc}); });
}
