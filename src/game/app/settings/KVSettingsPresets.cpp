// KVSettings: the preset tables of the options page and the display modes.

#include "game/app/settings/KVSettings.h"

#include "platform/Desktop.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// An entry of a preset table as written here: the game text of its name,
// and the entry with every value but the name.
template <class Entry>
struct PresetRow {
    // Handed to gameText by Built, whose result becomes the entry's name. Rows in different tables
    // share these keys, so 1253 names an entry in the detail, shadow, water and other tables.
    uint32_t text;
    Entry    entry;
};

// Fills the caller's list from the rows on first use and hands back that same list afterwards. The
// names are therefore fetched once: text that changes later does not reach a list that is already
// filled.
template <class Entry, std::size_t N>
const std::vector<Entry>& Built(std::vector<Entry>& list, const PresetRow<Entry> (&rows)[N],
                                std::wstring (*gameText)(uint32_t)) {
    if (!list.empty()) return list;
    // Built aside and moved in at the end, so that if gameText throws halfway the caller's list is
    // still empty and the next call starts over, instead of taking a partial list for a finished
    // one.
    std::vector<Entry> built;
    for (const PresetRow<Entry>& row : rows) {
        built.push_back(row.entry);
        built.back().name = gameText(row.text);
    }
    list = std::move(built);
    return list;
}

// The index of the first entry matches accepts, or -1.
template <class Entry, class Match>
int32_t FindEntry(const std::vector<Entry>& list, Match&& matches) {
    // The first match wins, so where two entries could both match, their order in the table
    // decides which index is reported.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (matches(list[i])) return static_cast<int32_t>(i);
    return -1;
}

// Calls apply with entry index; an index past the list (-1 among them) does nothing.
template <class Entry, class Apply>
void ApplyEntry(const std::vector<Entry>& list, uint32_t index, Apply&& apply) {
    if (index < list.size()) apply(list[index]);
}

using WaterLevel = enum KVSettings::WaterShader;
using TerrainLevel = enum KVSettings::TerrainShader;
using CityLevel = enum KVSettings::CityShader;
using SoundDetail = enum KVSettings::AdvancedSoundDetail;

// The aspect suffixes named by their ratio width x 100 / height.
struct AspectName {
    // The ratio is cut to a whole number, not rounded, and ModeName compares it for equality.
    // 1366x768 gives 136600 / 768 = 177.86, which becomes 177 and is labelled 16:9 just like
    // 1920x1080.
    uint64_t       ratio;
    const wchar_t* suffix;
};
constexpr AspectName kAspectNames[] = {
    {80, L" (4:5)"}, {133, L" (4:3)"}, {160, L" (16:10)"}, {177, L" (16:9)"}};

// Width x 100 / height in whole numbers; 0 for a size without height.
uint64_t AspectRatio(uint64_t width, uint64_t height) { return height == 0 ? 0 : width * 100 / height; }

// Builds the label of a display mode, such as "1024x768 (4:3)". A ratio missing from the table is
// printed as a number instead: 2560x1080 gives 256000 / 1080 = 237, so the label ends in
// "(2.37:1)".
std::wstring ModeName(uint32_t width, uint32_t height) {
    std::wstring name = std::to_wstring(width) + L"x" + std::to_wstring(height);
    const uint64_t ratio = AspectRatio(width, height);
    for (const AspectName& known : kAspectNames)
        if (known.ratio == ratio) return name + known.suffix;
    return name + FormatWString(L" (%.2f:1)", static_cast<double>(ratio) / 100.0);
}

}  // namespace

// Turns a getter's result into display text. A negative index means the current settings match no
// entry and yields the custom text. Any other index must lie inside the list, as it is not checked
// here; the callers pass what FindEntry found in the same list.
template <class Entry>
std::wstring KVSettings::NameOf(const std::vector<Entry>& list, int32_t index) {
    return index < 0 ? GameText(kTextCustomPreset) : list[static_cast<std::size_t>(index)].name;
}

// Packs the four flags in the order terrain, city, unit, ground cover. The water table's rows and
// the subscripts in SetWaterPreset use the same order, so a change here has to be made in all
// three places.
std::array<bool, 4> KVSettings::Reflections() const {
    return {TerrainReflections, CityReflections, UnitReflections, GroundCoverReflections};
}

std::array<bool, 4> KVSettings::Refractions() const {
    return {TerrainRefractions, CityRefractions, UnitRefractions, GroundCoverRefractions};
}

// The numbers are positions in the six tables below, not setting values. Adding, removing or
// moving a row in one of those tables changes what these rows select. Texture detail and shader
// have three entries, so their numbers stop at 2, while the other four reach 3.
const std::vector<KVSettings::DetailPreset>& KVSettings::DetailPresets() {
    static const PresetRow<DetailPreset> kRows[] = {
        {1254, {{}, 0, 0, 0, 0, 0, 0}},
        {1253, {{}, 1, 1, 1, 1, 1, 0}},
        {1255, {{}, 1, 2, 2, 2, 2, 1}},
        {1251, {{}, 2, 3, 3, 3, 3, 2}},
    };
    return Built(m_detailPresets, kRows, GameText);
}

// Asks the six part presets for their current index and looks for a row that agrees on all of
// them. The array now and the array entry must list the parts in the same order, because they are
// compared position by position.
int32_t KVSettings::GetDetailPreset() {
    const std::array<int32_t, 6> now = {GetTextureDetailPreset(), GetShadowPreset(),      GetWaterPreset(),
                                        GetGroundCoverPreset(),   GetModelDetailPreset(), GetShaderPreset()};
    return FindEntry(DetailPresets(), [&](const DetailPreset& p) {
        const std::array<uint32_t, 6> entry = {p.textureDetail, p.shadow, p.water, p.groundCover, p.modelDetail, p.shader};
        // A part that matches none of its own presets reports -1. Testing the sign before the cast
        // keeps it from being compared as a large unsigned number, and one such part is enough to
        // make the whole detail preset custom.
        for (std::size_t i = 0; i < entry.size(); ++i)
            if (now[i] < 0 || static_cast<uint32_t>(now[i]) != entry[i]) return false;
        return true;
    });
}

// Works through the part setters, so a detail preset changes just what they change; the sound
// settings are not among them. AutoDetect passes the top of its detail range here as the index,
// which is why the rows must stay ordered from lowest to highest.
void KVSettings::SetDetailPreset(uint32_t index) {
    ApplyEntry(DetailPresets(), index, [&](const DetailPreset& p) {
        SetTextureDetailPreset(p.textureDetail);
        SetShadowPreset(p.shadow);
        SetWaterPreset(p.water);
        SetGroundCoverPreset(p.groundCover);
        SetModelDetailPreset(p.modelDetail);
        SetShaderPreset(p.shader);
    });
}

std::wstring KVSettings::GetDetailPresetName() { return NameOf(DetailPresets(), GetDetailPreset()); }

const std::vector<KVSettings::TextureDetailPreset>& KVSettings::TextureDetailPresets() {
    // The name comes last in this entry type, so the value stands first in these rows, unlike in
    // the other preset tables.
    static const PresetRow<TextureDetailPreset> kRows[] = {
        {1253, {0.0f, {}}},
        {1255, {0.5f, {}}},
        {1251, {1.0f, {}}},
    };
    return Built(m_textureDetailPresets, kRows, GameText);
}

int32_t KVSettings::GetTextureDetailPreset() {
    // An exact float comparison works here because the setter copies the very constant from the
    // table. A value between the steps, such as 0.7, matches nothing and shows as custom.
    return FindEntry(TextureDetailPresets(), [&](const TextureDetailPreset& p) { return TextureDetail == p.textureDetail; });
}

void KVSettings::SetTextureDetailPreset(uint32_t index) {
    ApplyEntry(TextureDetailPresets(), index, [&](const TextureDetailPreset& p) { TextureDetail = p.textureDetail; });
}

std::wstring KVSettings::GetTextureDetailPresetName() {
    return NameOf(TextureDetailPresets(), GetTextureDetailPreset());
}

const std::vector<KVSettings::ShadowPreset>& KVSettings::ShadowPresets() {
    static const PresetRow<ShadowPreset> kRows[] = {
        {1256, {{}, false, 0, 0, false}},
        {1253, {{}, false, 0, 0, true}},
        {1255, {{}, true, 1024, 512, true}},
        {1251, {{}, true, 2048, 1024, true}},
    };
    return Built(m_shadowPresets, kRows, GameText);
}

// With the shadow map off, entries 0 and 1 differ by their shadow volumes alone. Volumes on and a
// leftover map size of 2048 still count as entry 1.
int32_t KVSettings::GetShadowPreset() {
    // The map sizes matter only while the shadow map is on.
    return FindEntry(ShadowPresets(), [&](const ShadowPreset& p) {
        return ShadowVolumes == p.shadowVolumes && ShadowMap == p.shadowMap &&
               (!ShadowMap || (ShadowMapSize == p.shadowMapSize && EffectsMapSize == p.effectsMapSize));
    });
}

// Entries 0 and 1 also write 0 into both map sizes, so sizes chosen earlier are not kept when the
// shadow map is switched off this way.
void KVSettings::SetShadowPreset(uint32_t index) {
    ApplyEntry(ShadowPresets(), index, [&](const ShadowPreset& p) {
        ShadowMap = p.shadowMap;
        ShadowMapSize = p.shadowMapSize;
        EffectsMapSize = p.effectsMapSize;
        ShadowVolumes = p.shadowVolumes;
    });
}

std::wstring KVSettings::GetShadowPresetName() { return NameOf(ShadowPresets(), GetShadowPreset()); }

const std::vector<KVSettings::WaterPreset>& KVSettings::WaterPresets() {
    constexpr std::array<bool, 4> none = {false, false, false, false};
    constexpr std::array<bool, 4> all = {true, true, true, true};
    // The first group of four flags is reflections, the second refractions. Entry 2, for example,
    // reflects terrain, cities and units but not ground cover, and refracts terrain alone.
    static const PresetRow<WaterPreset> kRows[] = {
        {1254, {{}, WaterLevel::Low, 0, none, none}},
        {1253, {{}, WaterLevel::High, 256, none, {true, false, false, false}}},
        {1255, {{}, WaterLevel::High, 512, {true, true, true, false}, {true, false, false, false}}},
        {1251, {{}, WaterLevel::High, 1024, all, all}},
    };
    return Built(m_waterPresets, kRows, GameText);
}

int32_t KVSettings::GetWaterPreset() {
    // The low shader draws no reflections or refractions, so they do not count then.
    return FindEntry(WaterPresets(), [&](const WaterPreset& p) {
        if (WaterShader != p.waterShader) return false;
        // Entry 0 is the one row with the low shader, so the shader alone identifies it, whatever
        // the map size and the eight flags hold.
        return WaterShader == WaterLevel::Low ||
               (WaterEffectsMapSize == p.waterEffectsMapSize && Reflections() == p.reflections &&
                Refractions() == p.refractions);
    });
}

// Writes the size and flags even for the low shader, where GetWaterPreset ignores them; choosing
// entry 0 thus clears individual choices made before.
void KVSettings::SetWaterPreset(uint32_t index) {
    ApplyEntry(WaterPresets(), index, [&](const WaterPreset& p) {
        WaterShader = p.waterShader;
        WaterEffectsMapSize = p.waterEffectsMapSize;
        TerrainReflections = p.reflections[0];
        CityReflections = p.reflections[1];
        UnitReflections = p.reflections[2];
        GroundCoverReflections = p.reflections[3];
        TerrainRefractions = p.refractions[0];
        CityRefractions = p.refractions[1];
        UnitRefractions = p.refractions[2];
        GroundCoverRefractions = p.refractions[3];
    });
}

std::wstring KVSettings::GetWaterPresetName() { return NameOf(WaterPresets(), GetWaterPreset()); }

const std::vector<KVSettings::GroundCoverPreset>& KVSettings::GroundCoverPresets() {
    static const PresetRow<GroundCoverPreset> kRows[] = {
        {1256, {{}, -25.0f}},
        {1253, {{}, -10.0f}},
        {1255, {{}, -5.0f}},
        {1251, {{}, 0.0f}},
    };
    return Built(m_groundCoverPresets, kRows, GameText);
}

int32_t KVSettings::GetGroundCoverPreset() {
    return FindEntry(GroundCoverPresets(),
                     [&](const GroundCoverPreset& p) { return GroundCoverLODBias == p.groundCoverLODBias; });
}

void KVSettings::SetGroundCoverPreset(uint32_t index) {
    ApplyEntry(GroundCoverPresets(), index,
               [&](const GroundCoverPreset& p) { GroundCoverLODBias = p.groundCoverLODBias; });
}

std::wstring KVSettings::GetGroundCoverPresetName() { return NameOf(GroundCoverPresets(), GetGroundCoverPreset()); }

const std::vector<KVSettings::ModelDetailPreset>& KVSettings::ModelDetailPresets() {
    // Both biases must match for an entry to be recognised, so changing one of them alone turns
    // the model detail preset into custom.
    static const PresetRow<ModelDetailPreset> kRows[] = {
        {1254, {{}, 15.0f, -1000.0f}},
        {1253, {{}, 4.0f, -8.0f}},
        {1255, {{}, 2.0f, -4.0f}},
        {1251, {{}, 0.0f, 0.0f}},
    };
    return Built(m_modelDetailPresets, kRows, GameText);
}

int32_t KVSettings::GetModelDetailPreset() {
    return FindEntry(ModelDetailPresets(), [&](const ModelDetailPreset& p) {
        return UnitLODBias == p.unitLODBias && BuildingLODBias == p.buildingLODBias;
    });
}

void KVSettings::SetModelDetailPreset(uint32_t index) {
    ApplyEntry(ModelDetailPresets(), index, [&](const ModelDetailPreset& p) {
        UnitLODBias = p.unitLODBias;
        BuildingLODBias = p.buildingLODBias;
    });
}

std::wstring KVSettings::GetModelDetailPresetName() { return NameOf(ModelDetailPresets(), GetModelDetailPreset()); }

const std::vector<KVSettings::ShaderPreset>& KVSettings::ShaderPresets() {
    // Entries 0 and 1 share the low city shader, and entries 1 and 2 the high terrain shader, so
    // neither shader is enough to tell the entries apart.
    static const PresetRow<ShaderPreset> kRows[] = {
        {1253, {{}, TerrainLevel::Low, CityLevel::Low, 0.0f}},
        {1255, {{}, TerrainLevel::High, CityLevel::Low, 1.0f}},
        {1251, {{}, TerrainLevel::High, CityLevel::High, 3.5f}},
    };
    return Built(m_shaderPresets, kRows, GameText);
}

int32_t KVSettings::GetShaderPreset() {
    return FindEntry(ShaderPresets(), [&](const ShaderPreset& p) {
        return TerrainShader == p.terrainShader && CityShader == p.cityShader &&
               UnitShaderLODDist == p.unitShaderLODDist;
    });
}

void KVSettings::SetShaderPreset(uint32_t index) {
    ApplyEntry(ShaderPresets(), index, [&](const ShaderPreset& p) {
        TerrainShader = p.terrainShader;
        CityShader = p.cityShader;
        UnitShaderLODDist = p.unitShaderLODDist;
    });
}

std::wstring KVSettings::GetShaderPresetName() { return NameOf(ShaderPresets(), GetShaderPreset()); }

const std::vector<KVSettings::SoundPreset>& KVSettings::SoundPresets() {
    // The two upper entries share the high sound detail and are told apart by the variations
    // value, 0.66 against 1.0.
    static const PresetRow<SoundPreset> kRows[] = {
        {1256, {{}, 0.0f, SoundDetail::Off}},
        {1253, {{}, 0.33f, SoundDetail::Low}},
        {1255, {{}, 0.66f, SoundDetail::High}},
        {1251, {{}, 1.0f, SoundDetail::High}},
    };
    return Built(m_soundPresets, kRows, GameText);
}

int32_t KVSettings::GetSoundPreset() {
    return FindEntry(SoundPresets(), [&](const SoundPreset& p) {
        return SoundVariations == p.soundVariations && AdvancedSoundDetail == p.advancedSoundDetail;
    });
}

void KVSettings::SetSoundPreset(uint32_t index) {
    ApplyEntry(SoundPresets(), index, [&](const SoundPreset& p) {
        SoundVariations = p.soundVariations;
        AdvancedSoundDetail = p.advancedSoundDetail;
    });
}

std::wstring KVSettings::GetSoundPresetName() { return NameOf(SoundPresets(), GetSoundPreset()); }

// These names are fixed text and need no lookup, so the list is filled directly instead of through
// Built. A version that is not listed, such as 1.3, makes GetPixelShaderVersion answer -1.
const std::vector<KVSettings::ShaderVersionEntry>& KVSettings::PixelShaderVersions() {
    if (m_pixelShaderVersions.empty())
        m_pixelShaderVersions = {{L"v1.1", {1, 1}}, {L"v1.4", {1, 4}}, {L"v2.0", {2, 0}}, {L"v3.0", {3, 0}}};
    return m_pixelShaderVersions;
}

int32_t KVSettings::GetPixelShaderVersion() {
    return FindEntry(PixelShaderVersions(), [&](const ShaderVersionEntry& e) { return PixelShader == e.version; });
}

void KVSettings::SetPixelShaderVersion(uint32_t index) {
    ApplyEntry(PixelShaderVersions(), index, [&](const ShaderVersionEntry& e) { PixelShader = e.version; });
}

// Unlike the pixel shader list this one has no 1.4, so the same index can mean different versions
// in the two lists: index 1 is 1.4 there and 2.0 here.
const std::vector<KVSettings::ShaderVersionEntry>& KVSettings::VertexShaderVersions() {
    if (m_vertexShaderVersions.empty())
        m_vertexShaderVersions = {{L"v1.1", {1, 1}}, {L"v2.0", {2, 0}}, {L"v3.0", {3, 0}}};
    return m_vertexShaderVersions;
}

int32_t KVSettings::GetVertexShaderVersion() {
    return FindEntry(VertexShaderVersions(), [&](const ShaderVersionEntry& e) { return VertexShader == e.version; });
}

void KVSettings::SetVertexShaderVersion(uint32_t index) {
    ApplyEntry(VertexShaderVersions(), index, [&](const ShaderVersionEntry& e) { VertexShader = e.version; });
}

// Replaces the list with the desktop entry followed by the sizes of the first adapter. The new
// list is completed before it is moved in, so an exception on the way leaves the old one in place.
void KVSettings::BuildResolutionList() {
    const RV3Caps& caps = GetAdapters();
    // Without Direct3D the list stays as it was; the next use tries again.
    if (!caps.IsPopulated()) return;
    // The desktop entry must stay first, with size 0 by 0. PickResolutionForPixelBudget selects
    // index 0 to mean the desktop and starts its search at 1, and a Resolution of 0 by 0 is found
    // as this entry.
    std::vector<DisplayMode> modes = {{GameText(kTextDesktopResolution), 0, 0}};
    if (!caps.GetAdapters().empty()) {
        std::vector<RV3DisplayModeInfo> sizes;
        caps.GetAdapters().front().FindModes(sizes, {}, 0, RV3AdapterCaps::kModeSize);
        for (const RV3DisplayModeInfo& size : sizes)
            modes.push_back({ModeName(size.width, size.height), static_cast<int32_t>(size.width),
                             static_cast<int32_t>(size.height)});
    }
    m_displayModes = std::move(modes);
}

// Can still return an empty list when the adapters are not populated. GetResolutionIndex then
// answers -1 and SelectResolution leaves Resolution unchanged.
const std::vector<KVSettings::DisplayMode>& KVSettings::GetResolutionList() {
    if (m_displayModes.empty()) BuildResolutionList();
    return m_displayModes;
}

int32_t KVSettings::GetResolutionIndex() {
    return FindEntry(GetResolutionList(),
                     [&](const DisplayMode& mode) { return mode.width == Resolution.x && mode.height == Resolution.y; });
}

void KVSettings::SelectResolution(uint32_t index) {
    ApplyEntry(GetResolutionList(), index, [&](const DisplayMode& mode) { Resolution = {mode.width, mode.height}; });
}

// Chooses the largest listed mode with the desktop's aspect ratio that fits the budget, given in
// thousands of pixels. On a 1920x1080 desktop a budget of 1300 allows 1,300,000 pixels: 1600x900
// has 1,440,000 and is too big, 1280x720 has 921,600 and fits, but 1366x768 with 1,049,088 wins if
// it is listed.
void KVSettings::PickResolutionForPixelBudget(uint32_t budget) {
    uint32_t desktopWidth = 0, desktopHeight = 0;
    plat::StoredDesktopSize(desktopWidth, desktopHeight);
    // In 64 bits: a budget above 4,294,967 thousand pixels would wrap in 32.
    const uint64_t limit = uint64_t{budget} * 1000;
    const uint64_t desktopPixels = uint64_t{desktopWidth} * desktopHeight;
    // An unknown desktop size or a desktop below the limit selects the desktop entry. The
    // unlimited budget of the auto-detection ends here too, as its limit is over four trillion
    // pixels. A desktop exactly at the limit goes on to the search, where a mode of its own size
    // still fits.
    if (desktopWidth == 0 || desktopHeight == 0 || desktopPixels < limit) {
        SelectResolution(0);
        return;
    }
    const uint64_t desktopRatio = AspectRatio(desktopWidth, desktopHeight);
    const std::vector<DisplayMode>& modes = GetResolutionList();
    // Index 0 is also the answer when no mode passes the tests, so the desktop resolution is then
    // used even though it reaches or exceeds the budget.
    uint32_t best = 0;
    uint64_t bestPixels = 0;
    for (std::size_t i = 1; i < modes.size(); ++i) {
        // Must come before the casts below, which would turn a negative size into a huge unsigned
        // one.
        if (modes[i].width <= 0 || modes[i].height <= 0) continue;
        const uint64_t width = static_cast<uint64_t>(modes[i].width), height = static_cast<uint64_t>(modes[i].height);
        const uint64_t pixels = width * height;
        // The ratios are compared after the cut to whole hundredths, so 1366x768 counts as the
        // same shape as 1920x1080. Of two modes with equally many pixels the earlier one is kept.
        if (AspectRatio(width, height) != desktopRatio || pixels > limit || pixels <= bestPixels) continue;
        best = static_cast<uint32_t>(i);
        bestPixels = pixels;
    }
    SelectResolution(best);
}
