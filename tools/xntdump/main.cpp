// xntdump: prints the tree the engine reads from a configuration file, or
// writes it back in the markup form.
//
//   xntdump [--strings FOLDER] [--write] [--root NAME] FILE
//
// FILE's folder is mounted as the entities archive, so includes resolve
// beside it. Without --root every top-level element is shown; with it the
// file must hold that element (or a legacy text), as the engine asks. Error
// texts come from the string tables the build makes, or from FOLDER.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigBinary.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigString.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// An empty root means that no element was asked for, and an empty file that none has been named
// yet.
struct Options {
    bool write = false;
    std::string root;
    std::string file;
};

int Usage() {
    std::fputs("usage: xntdump [--strings FOLDER] [--write] [--root NAME] FILE\n", stderr);
    // Exit code 2 sets a wrong command line apart from the 1 returned for failures.
    return 2;
}

// Options and the file may come in any order. A second file name, an unknown option or a --root
// with nothing after it ends in the last branch and is refused.
bool ParseOptions(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        if (argument == "--write") {
            options.write = true;
        } else if (argument == "--root" && i + 1 < args.size()) {
            // Stepping the index here uses up the name, so the next round does not take it for the
            // file.
            options.root = args[++i];
        } else if (!argument.empty() && argument[0] != '-' && options.file.empty()) {
            options.file = argument;
        } else {
            return false;
        }
    }
    return !options.file.empty();
}

// Text in double quotes, with quotes, backslashes and control bytes escaped.
std::string Quoted(const std::string& text) {
    // Bytes are compared as unsigned, since a signed char from 0x80 up would be negative and count
    // as a control byte. Multi-byte characters thus pass unchanged, while a line feed becomes
    // \x0a.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += FormatString("\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* TypeName(int32_t valueType) {
    switch (valueType) {
        case RV3ValueInt: return "int";
        case RV3ValueUInt: return "uint";
        case RV3ValueShort: return "short";
        case RV3ValueFloat: return "float";
        default: return "none";
    }
}

// Each kind is fetched into a 4-byte variable of a matching type. Unsigned values have their own
// case so that 4294967295 does not print as -1; shorts go through the default case as int.
std::string NumberText(const RV3ConfigBinary& node, int32_t index) {
    switch (node.GetValueType()) {
        case RV3ValueFloat: {
            float value = 0.0f;
            node.GetValueAt(index, &value, RV3ValueFloat, 4);
            // %g keeps six significant digits, so the float nearest to 0.1 prints as 0.1 without
            // its rounding tail.
            return FormatString("%g", static_cast<double>(value));
        }
        case RV3ValueUInt: {
            uint32_t value = 0;
            node.GetValueAt(index, &value, RV3ValueUInt, 4);
            return FormatString("%u", value);
        }
        default: {
            int32_t value = 0;
            node.GetValueAt(index, &value, RV3ValueInt, 4);
            return FormatString("%d", value);
        }
    }
}

std::string Describe(const RV3ConfigNode& node) {
    std::string text;
    if (const auto* strings = dynamic_cast<const RV3ConfigString*>(&node)) {
        // A node marked as a list is shown as one even when it holds a single value or none; with
        // no values the label stands alone.
        text += strings->IsStringList() || strings->Values().size() > 1 ? "  stringlist" : "  string";
        for (std::size_t i = 0; i < strings->Values().size(); ++i)
            text += (i == 0 ? " = " : ", ") + Quoted(strings->Values()[i]);
    } else if (const auto* binary = dynamic_cast<const RV3ConfigBinary*>(&node)) {
        // Three integers given as text come out as "int[3] text = 1 2 3". Without data the line
        // ends after the encoding.
        text += FormatString("  %s[%d] %s", TypeName(binary->GetValueType()), binary->ValueCount(),
                             binary->Encoding() == RV3ConfigBinary::kEncodingBase64 ? "base64" : "text");
        if (binary->Data()) {
            text += " =";
            for (int32_t i = 0; i < binary->ValueCount(); ++i) text += " " + NumberText(*binary, i);
        }
    }
    if (!node.Attributes().empty()) {
        text += "  {";
        for (std::size_t i = 0; i < node.Attributes().size(); ++i)
            text += (i == 0 ? "" : " ") + node.Attributes()[i].name + "=" + Quoted(node.Attributes()[i].value);
        text += "}";
    }
    return text;
}

// Prints a node before its children, indented two spaces per level, so a grandchild of the
// starting node begins after four spaces.
void Dump(const RV3ConfigNode& node, int depth) {
    const std::string name = node.GetName().empty() ? "(unnamed)" : node.GetName();
    std::printf("%s%s%s\n", std::string(static_cast<std::size_t>(depth) * 2, ' ').c_str(), name.c_str(),
                Describe(node).c_str());
    for (const auto& child : node.Children()) Dump(*child, depth + 1);
}

// When a root was named, the parsed element is the root node itself. Otherwise the root is only a
// holder whose children are the top-level elements, and writing it would add a level the file does
// not have.
void WriteBack(const RV3ConfigNode& root, bool rootAdopted) {
    RV3Buffer out;
    if (rootAdopted) {
        root.Write(out, "");
    } else {
        for (const auto& child : root.Children()) child->Write(out, "");
    }
    if (out.GetSize() > 0) std::fwrite(out.GetBuffer(), 1, static_cast<std::size_t>(out.GetSize()), stdout);
}

int Run(std::vector<std::string> args) {
    // This must come before ParseOptions, which would refuse the leading --strings that is taken
    // out of the arguments here.
    toolsupport::LoadStringTables(args);
    Options options;
    if (!ParseOptions(args, options)) return Usage();
    const std::filesystem::path path(options.file);
    std::string folder = path.parent_path().string();
    // A bare file name has no parent path, so the current folder is mounted.
    if (folder.empty()) folder = ".";

    // The file manager is given the strings and the app the file manager. Being declared in this
    // order, they are destroyed in reverse, each before what it was given.
    RV3AppStrings strings;
    RV3FileManager files(&strings);
    files.Initialize();
    files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), kRV3EntitiesFileSystemId);
    RV3App app;
    app.SetFileManager(&files);

    // Only the file name is passed, because its folder is what was mounted above.
    RV3EntityFilePtr file = OpenEntityFile(&app, path.filename().string());
    if (!file) {
        std::fprintf(stderr, "xntdump: cannot open %s\n", options.file.c_str());
        return 1;
    }
    RV3ConfigNode root(&app, std::string(), 0);
    // Any result but 1 counts as failure. The path as typed goes in as the last argument, while
    // the stream was opened by its bare name.
    if (root.ParseStream(file.get(), options.root, RV3ConfigNode::kAcceptLegacyRoot, options.file) != 1) {
        std::fprintf(stderr, "xntdump: %s holds no configuration tree%s%s\n", options.file.c_str(),
                     options.root.empty() ? "" : " named ", options.root.c_str());
        return 1;
    }
    // Parsing is finished, so the file is let go before any output.
    file.reset();
    if (options.write) {
        // A non-empty root name is what tells WriteBack, as it does the choice below, that the
        // root node is itself the element.
        WriteBack(root, !options.root.empty());
    } else if (options.root.empty()) {
        for (const auto& child : root.Children()) Dump(*child, 0);
    } else {
        Dump(root, 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The range starts after the program name, so the first argument is the first option. An
    // exception that escapes Run is reported and gives exit code 1.
    return toolsupport::RunReportingErrors("xntdump", [&] { return Run({argv + 1, argv + argc}); });
}
