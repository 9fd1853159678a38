// KVSettings: hardware auto-detection. The rules ("autodetect.xml" and the
// files it includes) are strategies, each guarded by a test expression over
// measured hardware variables; every strategy whose test holds narrows a
// detail range and a pixel-budget range, and at the end the top of each
// range is applied.

#include "game/app/settings/KVSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// The pixel budget without a limit: keep the desktop's resolution.
constexpr uint32_t kDesktopBudget = std::numeric_limits<uint32_t>::max();

// The system assessment's types, with the values Windows gives them.
constexpr int32_t kAssessmentD3D = 3;
constexpr int32_t kAssessmentGraphics = 4;

// The two bounds a strategy child narrows, and how.
enum class Bound { Detail, Budget };
struct Narrowing {
    const wchar_t* name;
    Bound          bound;
    bool           raisesMinimum;
    bool           lowersMaximum;
};
constexpr Narrowing kNarrowings[] = {
    {L"detailmin", Bound::Detail, true, false}, {L"detailmax", Bound::Detail, false, true},
    {L"detail", Bound::Detail, true, true},     {L"mpmin", Bound::Budget, true, false},
    {L"mpmax", Bound::Budget, false, true},     {L"mp", Bound::Budget, true, true},
};

// The ranges only shrink: a minimum never passes the maximum, nor the other way round.
template <class T>
void Narrow(const Narrowing& how, T value, T& minimum, T& maximum) {
    if (how.raisesMinimum && minimum < value) minimum = std::min(value, maximum);
    if (how.lowersMaximum && value < maximum) maximum = std::max(value, minimum);
}

// The first child of an element when it is a data node (its text), or null.
const RV3XMLDataAny* TextOf(const RV3XMLTree& element) {
    if (element.GetChildren().empty()) return nullptr;
    return element.GetChildren().front()->AsDataAny();
}

uint32_t ReadBudget(const RV3XMLDataAny& text) {
    if (text.GetString().Get() == L"desktop") return kDesktopBudget;
    uint32_t budget = 0;
    MakeBoundSerializer(&budget).FromString(text.GetString());
    return budget;
}

// A file name as the chain compares it: ASCII case, the separator, "."
// folders and folders undone by ".." make no difference, so that no
// spelling of a file escapes the check.
std::wstring ChainKey(const std::wstring& fileName) {
    std::vector<std::wstring> parts;
    std::wstring part;
    const bool absolute = !fileName.empty() && (fileName[0] == L'/' || fileName[0] == L'\\');
    for (std::size_t i = 0; i <= fileName.size(); ++i) {
        const wchar_t c = i < fileName.size() ? fileName[i] : L'/';
        if (c != L'/' && c != L'\\') {
            part += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
            continue;
        }
        if (part == L"..") {
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        part.clear();
    }
    std::wstring key = absolute ? L"/" : L"";
    for (const std::wstring& each : parts) key += each + L"/";
    return key;
}

[[noreturn]] void RefuseIncludeCycle(const std::vector<std::wstring>& chain, std::size_t from, const std::wstring& again) {
    std::wstring cycle;
    for (std::size_t i = from; i < chain.size(); ++i) cycle += chain[i] + L" -> ";
    RV3_THROW(RV3Exception, L"Autodetect files include each other: " + cycle + again + L".", "KVSettings");
}

[[noreturn]] void RefuseIncludes(const std::wstring& reason) {
    RV3_THROW(RV3Exception, L"Autodetect files include " + reason, "KVSettings");
}

std::wstring ChainText(const std::vector<std::wstring>& chain, const std::wstring& last) {
    std::wstring text;
    for (const std::wstring& each : chain) text += each + L" -> ";
    return text + last;
}

[[noreturn]] void RefuseTag(const std::wstring& tag, const std::wstring& fileName) {
    RV3_THROW(RV3Exception,
              L"Unknown tag name '" + tag + L"' encountered in autodetect file '" + fileName + L"'.", "KVSettings");
}

// Writes value, of kind sourceKind, into the evaluator's destination.
template <class T>
bool Store(void* destination, int32_t kind, T value, RV3ValueKind sourceKind) {
    return ParseTypedXMLValue(destination, kind, &value, sourceKind);
}

// Adapter 0, or null when Direct3D is missing or reports no adapter.
const RV3AdapterCaps* FirstAdapter(KVSettings& settings) {
    const RV3Caps& caps = settings.GetAdapters();
    return caps.GetAdapters().empty() ? nullptr : &caps.GetAdapters().front();
}

// Adapter 0's hardware device, or null.
const RV3DeviceCaps* HardwareDevice(KVSettings& settings) {
    const RV3AdapterCaps* adapter = FirstAdapter(settings);
    if (!adapter) return nullptr;
    const auto found = adapter->GetDeviceCaps().find(gfx9::D3DDEVTYPE_HAL);
    return found == adapter->GetDeviceCaps().end() ? nullptr : &found->second;
}

// A shader version as the rules see it: major x 10 + minor (3.0 is 30, 1.4 is 14).
uint32_t RuleVersion(uint32_t major, uint32_t minor) { return major * 10 + minor; }

// One variable of the rules: writes its value into the destination, or
// answers false and writes nothing when it cannot be measured.
struct Variable {
    const char* name;
    bool (*measure)(KVSettings& settings, const char* xpath, void* value, int32_t kind);
    const char* xpath = nullptr;  // the assessment metrics' place in the assessment's XML
};

bool MeasureWinSATMetric(KVSettings& settings, const char* xpath, void* value, int32_t kind) {
    return Store(value, kind, settings.QueryWinSATMetric(xpath), RV3ValueFloat);
}

constexpr Variable kVariables[] = {
    {"hal",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         const RV3AdapterCaps* adapter = FirstAdapter(settings);
         return adapter && Store(value, kind, HardwareDevice(settings) != nullptr, RV3ValueBool);
     }},
    {"pixelversion",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         const RV3DeviceCaps* device = HardwareDevice(settings);
         return device && Store(value, kind, RuleVersion(device->GetPixelShaderMajor(), device->GetPixelShaderMinor()),
                                RV3ValueUInt);
     }},
    {"vertexversion",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         const RV3DeviceCaps* device = HardwareDevice(settings);
         return device && Store(value, kind,
                                RuleVersion(device->GetVertexShaderMajor(), device->GetVertexShaderMinor()),
                                RV3ValueUInt);
     }},
    {"videomem",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         // Whole MiB, toward zero, so "cannot be told" (-1) reads 0. Counted
         // in 64 bits: cards of 2 GiB and more are the rule now.
         const RV3AdapterCaps* adapter = FirstAdapter(settings);
         const int64_t mebibytes = (adapter ? adapter->GetDedicatedVideoMemory() : -1) / 1048576;
         const int64_t clamped = std::clamp<int64_t>(mebibytes, 0, std::numeric_limits<int32_t>::max());
         return Store(value, kind, static_cast<int32_t>(clamped), RV3ValueInt);
     }},
    {"vendorid",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         const RV3AdapterCaps* adapter = FirstAdapter(settings);
         return adapter && Store(value, kind, adapter->GetVendorId(), RV3ValueUInt);
     }},
    {"deviceid",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         const RV3AdapterCaps* adapter = FirstAdapter(settings);
         return adapter && Store(value, kind, adapter->GetDeviceId(), RV3ValueUInt);
     }},
    {"weid3d",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         return Store(value, kind, settings.QueryWinSATScore(kAssessmentD3D), RV3ValueFloat);
     }},
    {"weidwm",
     [](KVSettings& settings, const char*, void* value, int32_t kind) {
         return Store(value, kind, settings.QueryWinSATScore(kAssessmentGraphics), RV3ValueFloat);
     }},
    {"winsatalpha", MeasureWinSATMetric,
     "WinSAT/Metrics/GamingMetrics/AlphaFps[not(@DXVersion)] | WinSAT/Metrics/GamingMetrics/AlphaFps[@DXVersion='9']"},
    {"winsatalu", MeasureWinSATMetric,
     "WinSAT/Metrics/GamingMetrics/ALUFps[not(@DXVersion)] | WinSAT/Metrics/GamingMetrics/ALUFps[@DXVersion='9']"},
    {"winsattex", MeasureWinSATMetric,
     "WinSAT/Metrics/GamingMetrics/TexFps[not(@DXVersion)] | WinSAT/Metrics/GamingMetrics/TexFps[@DXVersion='9']"},
    {"winsatdwm", MeasureWinSATMetric, "WinSAT/Metrics/GraphicsMetrics/DWMFps"},
    {"winsatvideomembandwidth", MeasureWinSATMetric, "WinSAT/Metrics/GraphicsMetrics/VideoMemBandwidth"},
};

constexpr auto kVariableNames = [] {
    std::array<const char*, std::size(kVariables)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kVariables[i].name;
    return names;
}();

}  // namespace

// An included file is named by a data file: it is read through the file
// manager's confined lookup, and a few small files that include each other
// many times over cannot make the detection read without end.
void KVSettings::LoadIncludedRules(RV3App& app, const std::wstring& fileName, const std::vector<std::wstring>& chain,
                                   int32_t& includes, RV3XMLTree& tree) {
    if (static_cast<int32_t>(chain.size()) > kMaxAutodetectIncludeDepth)
        RefuseIncludes(FormatWString(L"more than %d deep: ", kMaxAutodetectIncludeDepth) + ChainText(chain, fileName) +
                       L".");
    if (++includes > kMaxAutodetectIncludes)
        RefuseIncludes(FormatWString(L"more than %d files in all: ", kMaxAutodetectIncludes) +
                       ChainText(chain, fileName) + L".");
    RV3FileManager* files = app.GetFileManager();
    if (!files)
        RV3_THROW(RV3Exception, L"Autodetect file '" + fileName + L"' cannot be read without the game's folders.",
                  "KVSettings");
    std::istringstream bytes(files->ReadNamedFile(fileName));
    tree.Load(bytes);
}

bool KVSettings::SettingsResolver::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (write || !var) return false;
    for (const Variable& variable : kVariables)
        if (var->GetName() == variable.name) return variable.measure(m_settings, variable.xpath, value, kind);
    return false;
}

std::span<const char* const> KVSettings::SettingsResolver::VariableNames() { return kVariableNames; }

// There is no system assessment on this platform: its results are never to
// be used, and every score and metric is unavailable (NaN).
bool KVSettings::QueryWinSATGraphicsIds() { return true; }

float KVSettings::QueryWinSATScore(int32_t) { return std::numeric_limits<float>::quiet_NaN(); }

float KVSettings::QueryWinSATMetric(const std::string&) { return std::numeric_limits<float>::quiet_NaN(); }

void KVSettings::AutoDetect(RV3App& app) {
    SettingsResolver resolver(app, *this);
    AutoDetect(app, resolver, L"autodetect.xml");
}

void KVSettings::AutoDetect(RV3App& app, SettingsResolver& resolver, const std::wstring& fileName) {
    int32_t detailMin = static_cast<int32_t>(Detail::Lowest);
    int32_t detailMax = static_cast<int32_t>(Detail::High);
    uint32_t budgetMin = 0;
    uint32_t budgetMax = kDesktopBudget;
    // Nothing is applied before every file has been read, so an error leaves the settings as they were.
    ReadAutodetectFile(app, resolver, fileName, detailMin, detailMax, budgetMin, budgetMax);
    SetDetailPreset(static_cast<uint32_t>(detailMax));
    PickResolutionForPixelBudget(budgetMax);
    Windowed = false;
}

void KVSettings::ReadAutodetectFile(RV3App& app, SettingsResolver& resolver, const std::wstring& fileName,
                                    int32_t& detailMin, int32_t& detailMax, uint32_t& budgetMin,
                                    uint32_t& budgetMax) {
    std::vector<std::wstring> chain;
    int32_t includes = 0;
    ReadAutodetectFile(app, resolver, fileName, detailMin, detailMax, budgetMin, budgetMax, chain, includes);
}

void KVSettings::ReadAutodetectFile(RV3App& app, SettingsResolver& resolver, const std::wstring& fileName,
                                    int32_t& detailMin, int32_t& detailMax, uint32_t& budgetMin,
                                    uint32_t& budgetMax, std::vector<std::wstring>& chain, int32_t& includes) {
    const std::wstring key = ChainKey(fileName);
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (ChainKey(chain[i]) == key) RefuseIncludeCycle(chain, i, fileName);
    RV3ExpressionManager* expressions = app.GetExpressionManager();
    if (!expressions)
        RV3_THROW(RV3Exception, std::string("Auto-detection needs the expression manager."), "KVSettings");

    RV3XMLTree tree;
    if (chain.empty())
        tree.LoadFile(fileName);
    else
        LoadIncludedRules(app, fileName, chain, includes, tree);
    chain.push_back(fileName);
    for (const RV3XMLElement* node : tree.GetChildren()) {
        const RV3XMLTree* element = node->AsTree();
        if (!element) continue;
        if (element->GetName() == L"include") {
            if (const RV3XMLDataAny* file = element->FindAttribute(L"file"))
                ReadAutodetectFile(app, resolver, std::wstring(file->GetString().Get()), detailMin, detailMax,
                                   budgetMin, budgetMax, chain, includes);
            continue;
        }
        if (element->GetName() != L"strategy") RefuseTag(element->GetName(), fileName);

        const RV3XMLDataAny* test = element->FindAttribute(L"test");
        if (!test) continue;
        const std::unique_ptr<RV3ExpressionNode> expression = expressions->ParseWordList(ToUTF8(test->GetString().Get()));
        // NaN (an assessment that cannot be measured) is not 0: the strategy applies.
        if (!expression || expression->Evaluate(&resolver, nullptr) == 0.0f) continue;
        for (const RV3XMLElement* childNode : element->GetChildren()) {
            const RV3XMLTree* child = childNode->AsTree();
            if (!child) continue;
            const auto how = std::find_if(std::begin(kNarrowings), std::end(kNarrowings),
                                          [&](const Narrowing& n) { return child->GetName() == n.name; });
            if (how == std::end(kNarrowings)) RefuseTag(child->GetName(), fileName);
            // An element without text narrows nothing.
            const RV3XMLDataAny* text = TextOf(*child);
            if (!text) continue;
            if (how->bound == Bound::Budget) {
                Narrow(*how, ReadBudget(*text), budgetMin, budgetMax);
                continue;
            }
            Detail level = Detail::Lowest;
            MakeBoundSerializer(&level).ReadXML(*child);
            Narrow(*how, static_cast<int32_t>(level), detailMin, detailMax);
        }
    }
    chain.pop_back();
}
