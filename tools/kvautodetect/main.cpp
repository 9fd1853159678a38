// kvautodetect: runs the settings' hardware auto-detection over a rule file
// with the process's graphics backend (KESTRION_BACKEND=null for the null
// adapter), for rule authors and checks by hand.
//
//   kvautodetect [--strings FOLDER] [--var NAME=VALUE]... FILE
//
// Prints each variable the rules may use as measured ("nan" where it cannot
// be), one "name = value" a line; --var makes a variable read VALUE instead.
// Then prints the "Settings.xml" the rules give, as the game would write it.
// Included files are found from the working folder, as the game finds them
// from its program folder. Errors (a rule file the engine refuses, an
// unknown element) are printed in the engine's words.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/KVLanguageModule.h"
#include "ToolStrings.h"
#include "base/RV3FourCC.h"
#include "game/app/settings/KVSettings.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#ifdef KESTRION_HAVE_GL
#include "platform/gfx9/gl/GlBackend.h"
#endif

namespace {

int Usage() {
    std::fputs("usage: kvautodetect [--strings FOLDER] [--var NAME=VALUE]... FILE\n", stderr);
    return 2;
}

// The settings' variables, some of them replaced by values given on the command line.
class OverridingResolver : public KVSettings::SettingsResolver {
public:
    OverridingResolver(RV3App& app, KVSettings& settings, std::map<std::string, float> overrides)
        : SettingsResolver(app, settings), m_overrides(std::move(overrides)) {}

    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override {
        if (write || !var) return false;
        const auto found = m_overrides.find(var->GetName());
        if (found == m_overrides.end()) return SettingsResolver::ResolveVariable(var, value, kind, write);
        float given = found->second;
        return ParseTypedXMLValue(value, kind, &given, RV3ValueFloat);
    }

private:
    std::map<std::string, float> m_overrides;
};

int Run(std::vector<std::string>& args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    std::map<std::string, float> overrides;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--var" && i + 1 < args.size()) {
            const std::string& assignment = args[++i];
            const std::size_t equals = assignment.find('=');
            if (equals == std::string::npos || equals == 0) return Usage();
            char* end = nullptr;
            const float value = std::strtof(assignment.c_str() + equals + 1, &end);
            if (*end != '\0' || end == assignment.c_str() + equals + 1) return Usage();
            overrides[assignment.substr(0, equals)] = value;
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
#ifdef KESTRION_HAVE_GL
    gfx9::gl::InstallBackend();
#endif

    RV3App app;
    // Included rule files are found as the game finds them: in its folders, the working folder first.
    app.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
    auto expressions = std::make_unique<RV3ExpressionManager>();
    expressions->Initialize(&app);
    app.AdoptExpressionManager(std::move(expressions));

    KVSettings settings;
    OverridingResolver resolver(app, settings, overrides);
    for (const char* name : KVSettings::SettingsResolver::VariableNames()) {
        const RV3ExpressionVar variable(-1, name);
        float value = 0.0f;
        resolver.ResolveVariable(&variable, &value, RV3ValueFloat, false);
        std::printf("%s = %.9g\n", name, static_cast<double>(value));
    }
    settings.AutoDetect(app, resolver, ToWide(file));
    std::fputs(settings.FileText().c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("kvautodetect", [&] { return Run(args); });
}
