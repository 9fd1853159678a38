/*
 * Loads, checks, changes and stores the player's settings, kept as "Settings.xml" in the user data
 * folder. A single table of keys ties each element name to a member, and both reading and writing
 * walk it, so the two can't drift apart. ReadFile fills the object and switches off passes that
 * have no map; Verify then fits the values to the graphics hardware. Saving turns the object into
 * text and replaces the file, and the variant that keeps graphics presets first copies those of
 * the stored file. The remaining methods pick save names, guard indexed lists and look up display
 * texts.
 */
#include "game/app/settings/KVSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3BoundSerializerPoint.h"
#include "rv3/types/RV3ElementTrail.h"

// Explicit instantiations: the members of the serializer base for these two types are generated in
// this source file.
template class RV3BoundSerializerBase<KVSettings>;
template class RV3BoundSerializerBase<KVSettings::ShaderVersion>;

namespace {

constexpr const wchar_t* kFileName = L"Settings.xml";

// Defaults the game leaves to its distribution: the program the launcher
// starts, and the update server, which has no address yet.
constexpr const char* kDefaultCommand = "kestrion";
constexpr const char* kDefaultUpdateURL = "updates.kestrion.invalid/update";

// The display text of each value of an enumeration, by game text entry.
template <class E>
struct ValueText {
    // One row of a display table: the enumeration value and the number of its entry in the game's
    // language table.
    E        value;
    uint32_t text;
};

}  // namespace

std::wstring KVSettings::GameText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

KVSettings::KVSettings() : Command(kDefaultCommand), UpdateURL(kDefaultUpdateURL) {}

// The keys of "Settings.xml" in the file's order. A key with a count stands
// for count keys, its name followed by 0, 1, ...
struct RV3BoundSerializer<KVSettings>::Key {
    using Use = std::function<void(RV3BoundSerializerABC&)>;

    // The element name in the file, or its beginning when count is not 0.
    const wchar_t* name;
    // Calls use with the bound serializer of the key's member (of entry
    // index of an indexed key).
    void (*bind)(KVSettings& settings, uint32_t index, const Use& use);
    // 0 means a single element without a number, not an absent key. A count of 3 on
    // AssetListSortColumn gives AssetListSortColumn0 to AssetListSortColumn2.
    uint32_t count = 0;
    // A volume, clamped to -100..0 after reading; or null.
    float KVSettings::*volume = nullptr;
};

namespace {

using Use = RV3BoundSerializer<KVSettings>::Key::Use;

// Their addresses serve as template arguments of Defaulted, so they need static storage and can't
// become local constants.
constexpr bool  kOn = true;
constexpr float kUnitScale = 1.0f;

// Binds one member without naming a default. The index is ignored, since a plain key stands for
// one value.
template <auto Member>
void Plain(KVSettings& settings, uint32_t, const Use& use) {
    // The bound serializer is a local object, so use must finish with it before returning and must
    // not keep the reference.
    auto bound = MakeBoundSerializer(&(settings.*Member));
    use(bound);
}

// The default is passed by address: not every compiler takes a float as a template argument.
template <auto Member, const auto* Default>
void Defaulted(KVSettings& settings, uint32_t, const Use& use) {
    auto bound = MakeBoundSerializer(&(settings.*Member), *Default);
    use(bound);
}

// Binds one entry of an array member. The index isn't checked here, so the count in the key's row
// must not exceed the size of the array.
template <auto Member>
void Element(KVSettings& settings, uint32_t index, const Use& use) {
    auto bound = MakeBoundSerializer(&(settings.*Member)[index]);
    use(bound);
}

// Like Element, but every filter has its own default, taken from the same index. The row's count
// of 12 must therefore fit both the filter array and the table of defaults.
template <auto Member>
void FilterElement(KVSettings& settings, uint32_t index, const Use& use) {
    auto bound = MakeBoundSerializer(&(settings.*Member)[index], KVSettings::kAssetListFilterDefaults[index]);
    use(bound);
}

}  // namespace

// The table is built on the first call and shared by every settings object, because its rows hold
// pointers to members, not addresses within one object. A new setting needs just one row here to
// be both read and written.
std::span<const RV3BoundSerializer<KVSettings>::Key> RV3BoundSerializer<KVSettings>::Keys() {
    using S = KVSettings;
    // Volume rows spell out the count of 0 only to reach the fourth field, which names the member
    // to clamp. The same member appears twice in such a row, once for binding and once for the
    // clamp, and the two must agree.
    static const Key keys[] = {
        {L"Command", Plain<&S::Command>},
        {L"UpdateURL", Plain<&S::UpdateURL>},
        {L"Resolution", Plain<&S::Resolution>},
        {L"WindowPos", Plain<&S::WindowPos>},
        {L"Windowed", Plain<&S::Windowed>},
        {L"VertexShader", Plain<&S::VertexShader>},
        {L"PixelShader", Plain<&S::PixelShader>},
        {L"ShadowMap", Plain<&S::ShadowMap>},
        {L"ShadowMapSize", Plain<&S::ShadowMapSize>},
        {L"ShadowVolumes", Plain<&S::ShadowVolumes>},
        {L"EffectsMapSize", Plain<&S::EffectsMapSize>},
        {L"WaterEffectsMapSize", Plain<&S::WaterEffectsMapSize>},
        {L"TerrainShader", Plain<&S::TerrainShader>},
        {L"CityShader", Plain<&S::CityShader>},
        {L"WaterShader", Plain<&S::WaterShader>},
        {L"CityReflections", Plain<&S::CityReflections>},
        {L"TerrainReflections", Plain<&S::TerrainReflections>},
        {L"UnitReflections", Plain<&S::UnitReflections>},
        {L"GroundCoverReflections", Plain<&S::GroundCoverReflections>},
        {L"CityRefractions", Plain<&S::CityRefractions>},
        {L"TerrainRefractions", Plain<&S::TerrainRefractions>},
        {L"UnitRefractions", Plain<&S::UnitRefractions>},
        {L"GroundCoverRefractions", Plain<&S::GroundCoverRefractions>},
        {L"GroundCoverLODBias", Plain<&S::GroundCoverLODBias>},
        {L"TextureDetail", Plain<&S::TextureDetail>},
        {L"UnitLODBias", Plain<&S::UnitLODBias>},
        {L"UnitShaderLODDist", Plain<&S::UnitShaderLODDist>},
        {L"BuildingLODBias", Plain<&S::BuildingLODBias>},
        {L"MasterVolume", Plain<&S::MasterVolume>, 0, &S::MasterVolume},
        {L"AtmosVolume", Plain<&S::AtmosVolume>, 0, &S::AtmosVolume},
        {L"EffectsVolume", Plain<&S::EffectsVolume>, 0, &S::EffectsVolume},
        {L"GUIVolume", Plain<&S::GUIVolume>, 0, &S::GUIVolume},
        {L"MusicVolume", Plain<&S::MusicVolume>, 0, &S::MusicVolume},
        {L"CutsceneVolume", Plain<&S::CutsceneVolume>, 0, &S::CutsceneVolume},
        {L"AdvancedSoundDetail", Plain<&S::AdvancedSoundDetail>},
        {L"SoundVariations", Plain<&S::SoundVariations>},
        {L"AvoidForestPaths", Plain<&S::AvoidForestPaths>},
        {L"VerboseMessages", Defaulted<&S::VerboseMessages, &kOn>},
        {L"ShowResourceChips", Defaulted<&S::ShowResourceChips, &kOn>},
        {L"GUIFontScale", Defaulted<&S::GUIFontScale, &kUnitScale>},
        {L"NextLoadingTip", Plain<&S::NextLoadingTip>},
        {L"NumAutoSaveSlots", Plain<&S::NumAutoSaveSlots>},
        {L"LastAutoSaveSlot", Plain<&S::LastAutoSaveSlot>},
        {L"NumQuickSaveSlots", Plain<&S::NumQuickSaveSlots>},
        {L"LastQuickSaveSlot", Plain<&S::LastQuickSaveSlot>},
        {L"AutoSaveFrequencyMinutes", Plain<&S::AutoSaveFrequencyMinutes>},
        {L"AssetListTab", Plain<&S::AssetListTab>},
        {L"AssetListSortColumn", Element<&S::m_assetListSortColumn>, 3},
        {L"AssetListSortReverse", Element<&S::m_assetListSortReverse>, 3},
        {L"AssetListFilter", FilterElement<&S::m_assetListFilter>, 12},
        {L"MousePanStyle", Plain<&S::MousePanStyle>},
        {L"EdgePanStyle", Plain<&S::EdgePanStyle>},
        {L"msecDoubleClick", Plain<&S::msecDoubleClick>},
        {L"primarySelectionStyle", Plain<&S::primarySelectionStyle>},
        {L"ResupplyMethod", Plain<&S::ResupplyMethod>},
    };
    return keys;
}

namespace {

// Calls each with the element name of every key the row stands for.
template <class Each>
void ForEachName(const RV3BoundSerializer<KVSettings>::Key& key, Each&& each) {
    // An unnumbered key is visited once under its bare name, with an index its binder ignores.
    if (key.count == 0) {
        each(std::wstring(key.name), 0u);
        return;
    }
    // Numbers start at 0, so the twelve filters are AssetListFilter0 to AssetListFilter11.
    for (uint32_t index = 0; index < key.count; ++index) each(key.name + std::to_wstring(index), index);
}

}  // namespace

void RV3BoundSerializer<KVSettings>::WriteXML(RV3XMLTree& tree) {
    // Elements come out in table order. For each name the row's binder wraps the member, and the
    // callback then writes it under that name.
    for (const Key& key : Keys())
        ForEachName(key, [&](const std::wstring& name, uint32_t index) {
            key.bind(*m_value, index, [&](RV3BoundSerializerABC& bound) { bound.WriteElementNotify(name, tree); });
        });
}

void RV3BoundSerializer<KVSettings>::ReadXML(const RV3XMLTree& tree) {
    // The whole pass over the keys runs inside one element trail; ReadKeys does the actual
    // reading.
    RV3ElementTrail::Read([&] { ReadKeys(tree); });
}

void RV3BoundSerializer<KVSettings>::ReadKeys(const RV3XMLTree& tree) {
    for (const Key& key : Keys()) {
        ForEachName(key, [&](const std::wstring& name, uint32_t index) {
            key.bind(*m_value, index, [&](RV3BoundSerializerABC& bound) { bound.ReadElementNotify(name, tree); });
        });
        // Keys without a volume member are done at this point. They all have a null pointer here,
        // so using it below would be invalid.
        if (!key.volume) continue;
        float& volume = m_value->*key.volume;
        // A volume read as -250 becomes -100 and one read as 5 becomes 0, while -30 stays as it
        // is.
        if (volume <= -100.0f) volume = -100.0f;
        if (volume >= 0.0f) volume = 0.0f;
    }
}

void RV3BoundSerializer<KVSettings::ShaderVersion>::WriteXML(RV3XMLTree& tree) {
    // Both numbers default to 0, and a major number of 0 is what Verify takes to mean that no
    // version was chosen yet.
    MakeBoundSerializer(&m_value->major, 0u).WriteElementNotify(L"major", tree);
    MakeBoundSerializer(&m_value->minor, 0u).WriteElementNotify(L"minor", tree);
}

void RV3BoundSerializer<KVSettings::ShaderVersion>::ReadXML(const RV3XMLTree& tree) {
    // Names and defaults must match those in WriteXML above, or a stored version would not come
    // back as it was written.
    MakeBoundSerializer(&m_value->major, 0u).ReadElementNotify(L"major", tree);
    MakeBoundSerializer(&m_value->minor, 0u).ReadElementNotify(L"minor", tree);
}

namespace {

std::wstring SettingsPath(RV3App& app) {
    RV3FileManager* files = app.GetFileManager();
    // The path starts at the file manager's user data folder, so any load or save attempted before
    // that manager exists ends in this exception.
    if (!files) RV3_THROW(RV3Exception, std::string("The settings need the file manager."), "KVSettings");
    return files->GetUserDataFolder() + L"/" + kFileName;
}

// The file's settings, or nullopt when there is no file, it holds nothing or it cannot be read.
std::optional<KVSettings> ReadStoredSettings(const std::wstring& path) {
    // A missing file, a folder of that name and an empty file are treated alike: there are no
    // stored settings to lend.
    const std::optional<plat::fs::FileInfo> info = plat::fs::Current().Stat(ToUTF8(path));
    if (!info || info->isFolder || info->size == 0) return std::nullopt;
    // Reading fills a separate object, so a file that fails halfway leaves no trace in the
    // caller's settings.
    KVSettings stored;
    try {
        RV3XMLTree tree;
        tree.LoadFile(path);
        // A file that holds nothing lends no presets: they would be every default.
        if (tree.GetName().empty() && tree.IsEmpty()) return std::nullopt;
        MakeBoundSerializer(&stored).ReadXML(tree);
    } catch (const std::exception& error) {
        // This object is written whole anyway; the file only lends its presets.
        plat::DebugOutput("Settings file ignored, it cannot be read: " + std::string(error.what()) + "\n");
        return std::nullopt;
    }
    return stored;
}

// A shadow or water pass without a map to draw into cannot run, and the world refuses to start
// with one. The user's own file may ask for that (a hand edit, sizes copied from the lowest
// presets without their switches): the pass is turned off, as those presets have it, and the log
// says so, instead of the file stopping the program.
void TurnOffPassesWithoutMaps(KVSettings& settings, const std::wstring& path) {
    std::vector<std::string> lines;
    if (settings.ShadowMap && settings.ShadowMapSize == 0) {
        settings.ShadowMap = false;
        lines.emplace_back("Shadow map size must be greater than zero if shadow maps are turned on. Shadow maps are "
                           "turned off.");
    }
    // Pointers to the eight switches let the same list serve both to test whether one is on and to
    // turn them all off.
    bool* const passes[] = {&settings.TerrainReflections, &settings.CityReflections,  &settings.UnitReflections,
                            &settings.GroundCoverReflections, &settings.TerrainRefractions, &settings.CityRefractions,
                            &settings.UnitRefractions,    &settings.GroundCoverRefractions};
    const bool anyWaterPass = std::any_of(std::begin(passes), std::end(passes), [](const bool* on) { return *on; });
    // One active pass is enough: with only UnitReflections on and a map size of 0, all eight
    // switches end up off. With a size above 0 nothing changes.
    if (anyWaterPass && settings.WaterEffectsMapSize == 0) {
        for (bool* on : passes) *on = false;
        lines.emplace_back("Water effects texture size must be greater than zero if reflections or refractions are "
                           "turned on. Reflections and refractions are turned off.");
    }
    for (const std::string& line : lines) {
        const std::string text = "Settings file '" + ToUTF8(path) + "': " + line;
        WriteLog(text);
        // Printed directly only when debug output doesn't already go to stderr.
        if (!plat::DebugOutputIsStderr()) std::fprintf(stderr, "%s\n", text.c_str());
    }
}

}  // namespace

// Produces the complete text of the file in memory, with no file access, under a root element
// named Settings.
std::string KVSettings::FileText() const {
    RV3XMLTree tree(L"Settings");
    // Writing only reads the members.
    MakeBoundSerializer(const_cast<KVSettings*>(this)).WriteXML(tree);
    std::ostringstream text;
    tree.WriteIndented(text, "", false);
    return text.str();
}

void KVSettings::Save(RV3App& app) {
    // The settings are written at every new save name and at the end of the
    // run: a folder that refuses them is told of once, not at every write.
    static std::atomic<bool> failing{false};
    // Filled by TrySave on failure and quoted in the message below.
    std::string reason;
    if (TrySave(app, reason)) {
        failing = false;
        return;
    }
    // exchange returns the previous value: the first failure sees false and is logged, the next
    // ones see true and stay silent. A successful write resets the flag, so a later failure is
    // reported again. The flag is static because saves are also made from temporary copies, which
    // would lose a member's value.
    if (failing.exchange(true)) return;
    const std::string line = "Could not write the settings file '" + ToUTF8(SettingsPath(app)) + "': " + reason + ". Changed settings are not kept.";
    WriteLog(line);
    if (!plat::DebugOutputIsStderr()) std::fprintf(stderr, "%s\n", line.c_str());
}

// Reports a failed write through the result and reason. A missing file manager is different:
// SettingsPath throws, and the exception passes through here to the caller.
bool KVSettings::TrySave(RV3App& app, std::string& reason) {
    return plat::fs::WriteFileReplacing(plat::fs::Current(), ToUTF8(SettingsPath(app)), FileText(), &reason);
}

// Returns false if there is nothing to read, leaving this object unchanged. Unlike
// ReadStoredSettings, it doesn't catch exceptions, so a damaged file is the caller's to handle.
bool KVSettings::ReadFile(RV3App& app) {
    const std::wstring path = SettingsPath(app);
    const std::optional<plat::fs::FileInfo> info = plat::fs::Current().Stat(ToUTF8(path));
    // An empty file (a disk that filled up, a user who emptied it) holds no
    // settings at all: it is detected afresh like a missing one, not read as
    // every default.
    if (!info || info->size == 0) return false;
    RV3XMLTree tree;
    tree.LoadFile(path);
    if (tree.GetName().empty() && tree.IsEmpty()) return false;
    MakeBoundSerializer(this).ReadXML(tree);
    // Has to follow the read, since it compares the switches and map sizes that have just come
    // from the file.
    TurnOffPassesWithoutMaps(*this, path);
    return true;
}

std::wstring KVSettings::FilePath(RV3App& app) { return SettingsPath(app); }

void KVSettings::SaveKeepingGraphicsPresets(RV3App& app) {
    // The stored presets go into a copy, so the settings in use keep their current graphics values
    // while the file keeps its own. If the file can't lend any, the copy is saved with the values
    // of this object.
    KVSettings copy(*this);
    if (std::optional<KVSettings> stored = ReadStoredSettings(SettingsPath(app))) copy.AdoptStartPresets(*stored);
    copy.Save(app);
}

void KVSettings::AdoptStartPresets(KVSettings& source) {
    // -1 (no entry matches) selects nothing: this object keeps its own values.
    SetTextureDetailPreset(static_cast<uint32_t>(source.GetTextureDetailPreset()));
    // Each group is matched on its own, so a file whose shadow values fit no preset can still lend
    // its shader or water preset.
    SetShaderPreset(static_cast<uint32_t>(source.GetShaderPreset()));
    SetShadowPreset(static_cast<uint32_t>(source.GetShadowPreset()));
    SetWaterPreset(static_cast<uint32_t>(source.GetWaterPreset()));
    SetGroundCoverPreset(static_cast<uint32_t>(source.GetGroundCoverPreset()));
}

// Fits the settings to the first adapter. False means that no adapter was found; true means the
// settings were checked and adjusted where needed. Hardware with shaders that are too old ends in
// an exception instead.
bool KVSettings::Verify(RV3App&) {
    const RV3Caps& caps = GetAdapters();
    if (caps.GetAdapters().empty()) return false;
    const auto& devices = caps.GetAdapters().front().GetDeviceCaps();
    const auto hardware = devices.find(gfx9::D3DDEVTYPE_HAL);
    // Without a hardware device there are no capabilities to compare with, so detail preset 0 is
    // chosen and the remaining checks are skipped.
    if (hardware == devices.end()) {
        SetDetailPreset(0);
        return true;
    }
    // A stored major version of 3 on a device with 2 is replaced by the device's version, whereas
    // a stored 2 on a device with 3 is kept as the player's choice.
    const RV3DeviceCaps& device = hardware->second;
    // Only the major numbers decide; 0 means none was chosen yet.
    if (VertexShader.major == 0 || VertexShader.major > device.GetVertexShaderMajor())
        VertexShader = {device.GetVertexShaderMajor(), device.GetVertexShaderMinor()};
    if (PixelShader.major == 0 || PixelShader.major > device.GetPixelShaderMajor())
        PixelShader = {device.GetPixelShaderMajor(), device.GetPixelShaderMinor()};
    // The vendor's shader model 3 drivers are passed over for 2.0.
    constexpr uint32_t kVendorATI = 0x1002;
    // Comes after the versions were fitted to the device, so a version 3 just taken over from the
    // device is caught as well as a stored one.
    if (VertexShader.major >= 3 && caps.GetAdapters().front().GetVendorId() == kVendorATI) {
        SetVertexShaderVersion(1);
        SetPixelShaderVersion(2);
    }
    // Tested last of the shader steps, on the final versions. The message names both, even if only
    // one of them is too low.
    if (PixelShader.major < 2 || VertexShader.major < 2) {
        auto text = [](const ShaderVersion& version) {
            return std::to_wstring(version.major) + L"." + std::to_wstring(version.minor);
        };
        std::wstring message = GameText(kTextShaderTooOld);
        ReplaceAll(message, L"%VERTMODEL%", text(VertexShader));
        ReplaceAll(message, L"%PIXMODEL%", text(PixelShader));
        RV3_THROW(RV3Exception, message, "KVSettings");
    }
    constexpr int32_t kWaterShaderSlots = 128;
    // A pixel shader 2.0 limit below 128 instructions forces water preset 0, whatever the file
    // asked for; exactly 128 is enough.
    if (device.GetPixelShader20InstructionSlots() < kWaterShaderSlots) SetWaterPreset(0);
    // Only the upper end is corrected here; the lower limit of -100 is applied when the file is
    // read.
    for (float* volume : {&MasterVolume, &AtmosVolume, &EffectsVolume, &GUIVolume, &MusicVolume, &CutsceneVolume})
        if (*volume > 0.0f) *volume = 0.0f;
    return true;
}

// Builds the name for the next automatic or quick save and moves the slot counter on. last refers
// to the caller's settings member, so the new number is part of what gets saved.
std::wstring KVSettings::NextSaveName(RV3App& app, uint32_t text, uint32_t count, uint32_t& last) {
    std::wstring name = GameText(text);
    // With one slot or none the name carries no number and the counter stays as it was.
    if (count > 1) {
        ++last;
        // With 3 slots, a last slot of 2 leads to 3, and 3 leads to 4 and so back to 1. The test
        // for 0 covers a counter that wrapped around from its largest value.
        if (last == 0 || last > count) last = 1;
        name += L" " + std::to_wstring(last);
    }
    // Stored right away, after the counter has moved, so that a later run goes on with the
    // following slot.
    SaveKeepingGraphicsPresets(app);
    return name;
}

std::wstring KVSettings::NextAutoSaveName(RV3App& app) {
    return NextSaveName(app, kTextAutoSaveName, NumAutoSaveSlots, LastAutoSaveSlot);
}

std::wstring KVSettings::NextQuickSaveName(RV3App& app) {
    return NextSaveName(app, kTextQuickSaveName, NumQuickSaveSlots, LastQuickSaveSlot);
}

namespace {

// Returns a reference to the element, const if the array is const, so getters and setters share
// one range check. An index equal to the size is already refused: with 3 entries, 0 to 2 are
// accepted.
template <class Array>
auto& Bounded(Array& values, uint32_t index, const char* refusal) {
    if (index >= values.size()) RV3_THROW(RV3Exception, std::string(refusal), "KVSettings");
    return values[index];
}

constexpr const char* kInvalidTab = "Invalid asset list tab.";
constexpr const char* kInvalidFilter = "Invalid asset list filter.";

}  // namespace

uint32_t KVSettings::GetAssetListSortColumn(uint32_t tab) const {
    return Bounded(m_assetListSortColumn, tab, kInvalidTab);
}

void KVSettings::SetAssetListSortColumn(uint32_t tab, uint32_t column) {
    // The assignment goes through the returned reference into the array. Only the tab is checked;
    // the column is stored as given.
    Bounded(m_assetListSortColumn, tab, kInvalidTab) = column;
}

bool KVSettings::GetAssetListSortReverse(uint32_t tab) const {
    return Bounded(m_assetListSortReverse, tab, kInvalidTab);
}

void KVSettings::SetAssetListSortReverse(uint32_t tab, bool reversed) {
    Bounded(m_assetListSortReverse, tab, kInvalidTab) = reversed;
}

bool KVSettings::GetAssetListFilter(uint32_t index) const {
    return Bounded(m_assetListFilter, index, kInvalidFilter);
}

void KVSettings::SetAssetListFilter(uint32_t index, bool on) { Bounded(m_assetListFilter, index, kInvalidFilter) = on; }

namespace {

// Searches the small table from the front; its size is deduced from the array passed in. A value
// without a row ends in an exception, so a new enumeration value also needs a row in its table.
template <class E, std::size_t N>
std::wstring DisplayText(E value, const ValueText<E> (&table)[N]) {
    for (const ValueText<E>& entry : table)
        if (entry.value == value) return LanguageEntryText(GetLanguage(kLanguageKV).GetString(entry.text));
    RV3SznThrowEnumValueUnknown(static_cast<uint32_t>(value));
}

}  // namespace

std::wstring KVSettings::GetEdgePanStyleText() const {
    // The keyword enum is needed because the member of the same name hides the type inside this
    // class.
    static constexpr ValueText<enum EdgePanStyle> kTexts[] = {
        {EdgePanStyle::Off, 1261}, {EdgePanStyle::Auto, 1260}, {EdgePanStyle::Push, 1262}};
    return DisplayText(EdgePanStyle, kTexts);
}

std::wstring KVSettings::GetMousePanStyleText() const {
    static constexpr ValueText<enum MousePanStyle> kTexts[] = {{MousePanStyle::Camera, 1288},
                                                               {MousePanStyle::Terrain, 1289}};
    return DisplayText(MousePanStyle, kTexts);
}

std::wstring KVSettings::GetSelectionStyleText() const {
    // Here the member and its type have different names, so the type can be written without the
    // keyword.
    static constexpr ValueText<SelectionStyle> kTexts[] = {{SelectionStyle::Brigade, 1290},
                                                           {SelectionStyle::Group, 1291}};
    return DisplayText(primarySelectionStyle, kTexts);
}

std::wstring KVSettings::GetResupplyMethodText() const {
    static constexpr ValueText<enum ResupplyMethod> kTexts[] = {{ResupplyMethod::ExitBuilding, 1294},
                                                                {ResupplyMethod::ExitRadius, 1295}};
    return DisplayText(ResupplyMethod, kTexts);
}

// The adapter list is filled on first use and then kept. After a failed attempt it may still be
// empty, which Verify checks before taking the first adapter.
const RV3Caps& KVSettings::GetAdapters() {
    // A failed attempt (no Direct3D) is tried again at the next use.
    if (!m_adapters.IsPopulated()) m_adapters.Populate();
    return m_adapters;
}

// Gives the stored settings without touching any object in use; empty when the file is missing,
// empty or unreadable.
std::optional<KVSettings> KVSettings::ReadStored(RV3App& app) { return ReadStoredSettings(SettingsPath(app)); }

float& KVSettings::Volume(uint32_t index) {
    // Index 0 is the master volume and 5 the cutscene volume; 6 and above throw. The array is
    // local, but it holds pointers to members, so the returned reference outlives the call and can
    // be used to change the setting.
    const std::array<float*, kVolumeCount> volumes = {&MasterVolume, &AtmosVolume, &EffectsVolume,
                                                       &GUIVolume,    &MusicVolume, &CutsceneVolume};
    return *Bounded(volumes, index, "Invalid volume index.");
}

// Converts the stored volume into a gain and limits it to 0 to 1, so a member set outside its
// usual range can't push the result beyond either end.
float KVSettings::GetVolumeFraction(uint32_t index) { return std::clamp(VolumeToGain(Volume(index)), 0.0f, 1.0f); }
