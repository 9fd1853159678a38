#pragma once
// The user's settings, shared by the game and the launcher: display mode and
// window, graphics detail, sound volumes and detail, interface and gameplay
// options, the asset list's view, the save-slot counters, and the program
// the launcher starts with its update address. Besides the values, the
// object holds the option page's preset tables and display modes (built on
// first use) and the machine's graphics adapters (read on first use), which
// the hardware check and auto-detection consult.
//
// "Settings.xml", in the user's folder, is an indented text XML document:
//
//   <Settings>                       root; its name is not checked on reading
//     <Command>kestrion</Command>    one element per key, in the order of the
//     ...                            key table (KVSettings.cpp), which is the
//   </Settings>                      file format
//
//   booleans "true"/"false"; whole numbers and floats in decimal; texts as
//   character data; RV3Point as children "x", "y"; ShaderVersion as children
//   "major", "minor" (each left out when 0); times in milliseconds;
//   enumerations by name.
//   Four keys have defaults ("VerboseMessages", "ShowResourceChips",
//   "GUIFontScale", each "AssetListFilter<i>"): equal to them, they are not
//   written; missing on reading, they take them. Other missing keys keep
//   their values. Volumes read are clamped to -100..0 decibels.
//
// Seven settings share their name with their enumeration (TerrainShader,
// WaterShader, CityShader, AdvancedSoundDetail, ResupplyMethod,
// MousePanStyle, EdgePanStyle); where the type is meant in a declaration,
// code writes `enum KVSettings::TerrainShader`. Qualified values such as
// KVSettings::TerrainShader::Low need nothing more.

#include <array>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "rv3/app/RV3Caps.h"
#include "rv3/app/RV3MsecTime.h"
#include "rv3/core/RV3Point.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ExpressionVarResolver.h"

class RV3App;
class RV3XMLTree;

class KVSettings {
public:
    // Detail levels of the auto-detection rules; a level is also a detail preset's index.
    enum class Detail : int32_t { Lowest = 0, Low = 1, Medium = 2, High = 3 };
    // In the three shader enumerations 0 is the high quality.
    enum class TerrainShader : int32_t { High = 0, Low = 1 };
    enum class WaterShader : int32_t { High = 0, Low = 1 };
    enum class CityShader : int32_t { High = 0, Low = 1 };
    enum class AdvancedSoundDetail : int32_t { Off = 0, Low = 1, High = 2 };
    enum class SelectionStyle : int32_t { Group = 0, Brigade = 1 };
    enum class ResupplyMethod : int32_t { ExitBuilding = 0, ExitRadius = 1 };
    enum class MousePanStyle : int32_t { Terrain = 0, Camera = 1 };
    enum class EdgePanStyle : int32_t { Off = 0, Auto = 1, Push = 2 };

    // How deep the auto-detection rules' includes may nest below the top
    // file, and how many included files one detection may read in all.
    static constexpr int32_t kMaxAutodetectIncludeDepth = 8;
    static constexpr int32_t kMaxAutodetectIncludes = 64;

    // A shader model version; 0.0 means none chosen yet.
    struct ShaderVersion {
        uint32_t major = 0;
        uint32_t minor = 0;
        bool operator==(const ShaderVersion&) const = default;
    };

    // Preset entries: a name shown by the options page and the values it sets.
    struct DetailPreset {
        std::wstring name;
        // Entries of the texture-detail, shadow, water, ground-cover, model-detail and shader families.
        uint32_t textureDetail, shadow, water, groundCover, modelDetail, shader;
    };
    struct TextureDetailPreset {
        float        textureDetail;
        std::wstring name;
    };
    struct ShadowPreset {
        std::wstring name;
        bool         shadowMap;
        uint32_t     shadowMapSize;
        uint32_t     effectsMapSize;
        bool         shadowVolumes;
    };
    struct WaterPreset {
        std::wstring        name;
        enum WaterShader    waterShader;
        uint32_t            waterEffectsMapSize;
        std::array<bool, 4> reflections;  // terrain, city, unit, ground cover
        std::array<bool, 4> refractions;  // the same order
    };
    struct GroundCoverPreset {
        std::wstring name;
        float        groundCoverLODBias;
    };
    struct ModelDetailPreset {
        std::wstring name;
        float        unitLODBias;
        float        buildingLODBias;
    };
    struct ShaderPreset {
        std::wstring       name;
        enum TerrainShader terrainShader;
        enum CityShader    cityShader;
        float              unitShaderLODDist;
    };
    struct SoundPreset {
        std::wstring             name;
        float                    soundVariations;
        enum AdvancedSoundDetail advancedSoundDetail;
    };
    struct ShaderVersionEntry {
        std::wstring  name;
        ShaderVersion version;
    };
    // Width and height 0 stand for the desktop's own resolution.
    struct DisplayMode {
        std::wstring name;
        int32_t      width;
        int32_t      height;
    };

    // Answers the variables of the auto-detection rules from the machine and
    // the settings' adapters. Lives for one detection run; owns nothing.
    class SettingsResolver : public RV3ExpressionVarResolver {
    public:
        SettingsResolver(RV3App& app, KVSettings& settings) : m_app(app), m_settings(settings) {}

        // Writes the variable's value in the representation kind names;
        // writes nothing for an unknown name or a value that cannot be
        // measured, and nothing at all when write is set.
        bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
        // The names of the variables the rules may use, in the table's order.
        static std::span<const char* const> VariableNames();

    private:
        [[maybe_unused]] RV3App& m_app;  // no measure of this platform needs it
        KVSettings& m_settings;
    };

    // The constructor's defaults of the twelve asset-list filters, which are
    // also the keys' serializer defaults.
    static constexpr std::array<bool, 12> kAssetListFilterDefaults = {true,  true, false, true, false, false,
                                                                       true,  false, true, true, true, true};

    // Every setting at its default; lists and adapters empty.
    KVSettings();

    // Writes this object as "Settings.xml" in the user's folder, replacing
    // the file whole; a failure leaves the old file and is said once on
    // stderr and in the log, until a write succeeds again.
    void Save(RV3App& app);
    // Save, answering whether the file was replaced, with the reason when it
    // was not; nothing is logged.
    bool TrySave(RV3App& app, std::string& reason);
    // As Save, but the texture-detail, shader, shadow, water and ground-cover
    // settings are those of the preset each family of the stored file
    // matches (a family matching none keeps this object's values). A file
    // that holds nothing or cannot be read counts as absent. This object is
    // not changed.
    void SaveKeepingGraphicsPresets(RV3App& app);
    // Takes the texture-detail, shader, shadow, water and ground-cover presets the source matches
    // (the families that take effect at the next start); a family matching none keeps this object's values.
    void AdoptStartPresets(KVSettings& source);
    // The text Save writes.
    std::string FileText() const;
    // Adapts the shader versions and some graphics options to adapter 0.
    // False without a graphics adapter; raises RV3Exception (game text 719)
    // when the shader versions are below 2.0.
    bool Verify(RV3App& app);
    // Advances the autosave slot, stores the settings and answers the name
    // to save under: game text 285, and " <slot>" when there are several slots.
    std::wstring NextAutoSaveName(RV3App& app);
    // The same for quick saves, with game text 1704.
    std::wstring NextQuickSaveName(RV3App& app);
    // The settings "Settings.xml" holds, or none when there is no file, it
    // holds nothing or it cannot be read.
    static std::optional<KVSettings> ReadStored(RV3App& app);
    // Reads "Settings.xml" into this object: false, with nothing changed,
    // when there is no file or it is empty or holds nothing (the settings are
    // detected then, not taken as every default); raises what the XML and
    // settings readers raise for a file that cannot be read. A shadow or water
    // pass the file turns on with a map size of 0 is turned off (and logged):
    // it could not be drawn.
    bool ReadFile(RV3App& app);
    // The path of "Settings.xml" in the user's folder.
    static std::wstring FilePath(RV3App& app);

    // The six volumes by index: master, atmosphere, effects, interface, music, cut-scenes.
    static constexpr uint32_t kVolumeCount = 6;
    float& Volume(uint32_t index);
    // The gain of a volume, 0 to 1.
    float GetVolumeFraction(uint32_t index);

    // The asset list's state; a tab from 0 to 2, a filter from 0 to 11, or
    // RV3Exception "Invalid asset list tab." / "Invalid asset list filter.".
    uint32_t GetAssetListSortColumn(uint32_t tab) const;
    void SetAssetListSortColumn(uint32_t tab, uint32_t column);
    bool GetAssetListSortReverse(uint32_t tab) const;
    void SetAssetListSortReverse(uint32_t tab, bool reversed);
    bool GetAssetListFilter(uint32_t index) const;
    void SetAssetListFilter(uint32_t index, bool on);

    // The display text of the setting's current value, from the game's table.
    std::wstring GetEdgePanStyleText() const;
    std::wstring GetMousePanStyleText() const;
    std::wstring GetSelectionStyleText() const;
    std::wstring GetResupplyMethodText() const;

    // Each preset family: its list (built on first use), the index of the
    // first entry the settings match (-1 for none), an operation that copies
    // an entry's values into the settings (an index past the list does
    // nothing, so -1 does nothing), and the name of the matched entry (game
    // text 1250 when none matches). A detail preset applies one entry of six
    // families; the sound presets and shader versions are not part of it.
    const std::vector<DetailPreset>& DetailPresets();
    int32_t GetDetailPreset();
    void SetDetailPreset(uint32_t index);
    std::wstring GetDetailPresetName();
    const std::vector<TextureDetailPreset>& TextureDetailPresets();
    int32_t GetTextureDetailPreset();
    void SetTextureDetailPreset(uint32_t index);
    std::wstring GetTextureDetailPresetName();
    const std::vector<ShadowPreset>& ShadowPresets();
    int32_t GetShadowPreset();
    void SetShadowPreset(uint32_t index);
    std::wstring GetShadowPresetName();
    const std::vector<WaterPreset>& WaterPresets();
    int32_t GetWaterPreset();
    void SetWaterPreset(uint32_t index);
    std::wstring GetWaterPresetName();
    const std::vector<GroundCoverPreset>& GroundCoverPresets();
    int32_t GetGroundCoverPreset();
    void SetGroundCoverPreset(uint32_t index);
    std::wstring GetGroundCoverPresetName();
    const std::vector<ModelDetailPreset>& ModelDetailPresets();
    int32_t GetModelDetailPreset();
    void SetModelDetailPreset(uint32_t index);
    std::wstring GetModelDetailPresetName();
    const std::vector<ShaderPreset>& ShaderPresets();
    int32_t GetShaderPreset();
    void SetShaderPreset(uint32_t index);
    std::wstring GetShaderPresetName();
    const std::vector<SoundPreset>& SoundPresets();
    int32_t GetSoundPreset();
    void SetSoundPreset(uint32_t index);
    std::wstring GetSoundPresetName();
    const std::vector<ShaderVersionEntry>& PixelShaderVersions();
    int32_t GetPixelShaderVersion();
    void SetPixelShaderVersion(uint32_t index);
    const std::vector<ShaderVersionEntry>& VertexShaderVersions();
    int32_t GetVertexShaderVersion();
    void SetVertexShaderVersion(uint32_t index);

    // The display modes of adapter 0: entry 0 (game text 1249, 0 by 0) for
    // the desktop's resolution, then each size the adapter offers once,
    // named "1024x768 (4:3)". Without Direct3D the list stays as it was.
    void BuildResolutionList();
    const std::vector<DisplayMode>& GetResolutionList();
    // The first entry equal to Resolution, or -1.
    int32_t GetResolutionIndex();
    // Sets Resolution to an entry; an index past the list does nothing.
    void SelectResolution(uint32_t index);
    // Selects the desktop's resolution when it has fewer pixels than budget
    // thousands, else the largest listed mode of the desktop's aspect ratio
    // that fits the budget, else the desktop's.
    void PickResolutionForPixelBudget(uint32_t budget);

    // Chooses the detail level and resolution from "autodetect.xml" in the
    // working folder and the measured hardware, and sets full-screen.
    // Errors propagate; after one the settings are as they were (the
    // adapters aside).
    void AutoDetect(RV3App& app);
    // AutoDetect with the rules of fileName and the variables of resolver.
    void AutoDetect(RV3App& app, SettingsResolver& resolver, const std::wstring& fileName);
    // Reads one rule file and narrows the bounds; its includes are read in
    // place, each through the file manager's confined lookup (a relative path
    // inside the game's folders, a regular file of limited size). A file that
    // includes itself, directly or through others, and includes nested more
    // than kMaxAutodetectIncludeDepth deep or more than kMaxAutodetectIncludes
    // in all are refused with an RV3Exception naming the files.
    void ReadAutodetectFile(RV3App& app, SettingsResolver& resolver, const std::wstring& fileName,
                            int32_t& detailMin, int32_t& detailMax, uint32_t& budgetMin, uint32_t& budgetMax);
    // True when the system assessment must not be used; there is none here.
    bool QueryWinSATGraphicsIds();
    // The system assessment's score of an assessment type times 10, or NaN.
    float QueryWinSATScore(int32_t assessment);
    // A metric of the latest assessment, found by its XPath, or NaN.
    float QueryWinSATMetric(const std::string& xpath);

    // The graphics adapters, read on first use.
    const RV3Caps& GetAdapters();

    RV3Point      Resolution;  // 0 by 0: the desktop's own resolution
    RV3Point      WindowPos;
    bool          Windowed = false;
    ShaderVersion PixelShader;
    ShaderVersion VertexShader;

    std::string              Command;    // UTF-8
    std::string              UpdateURL;  // host and path, without a scheme; UTF-8
    bool                     ShadowMap = true;
    uint32_t                 ShadowMapSize = 2048;
    bool                     ShadowVolumes = true;
    uint32_t                 EffectsMapSize = 1024;
    enum TerrainShader       TerrainShader = TerrainShader::High;
    enum WaterShader         WaterShader = WaterShader::High;
    enum CityShader          CityShader = CityShader::High;
    uint32_t                 WaterEffectsMapSize = 1024;
    bool                     TerrainReflections = true;
    bool                     CityReflections = true;
    bool                     UnitReflections = true;
    bool                     GroundCoverReflections = true;
    bool                     TerrainRefractions = true;
    bool                     CityRefractions = true;
    bool                     UnitRefractions = true;
    bool                     GroundCoverRefractions = true;
    float                    GroundCoverLODBias = 0.0f;
    float                    TextureDetail = 1.0f;
    float                    UnitLODBias = 0.0f;
    float                    UnitShaderLODDist = 3.5f;
    float                    BuildingLODBias = 0.0f;
    // Decibels: 0 full volume, -100 silence.
    float                    MasterVolume = 0.0f;
    float                    AtmosVolume = 0.0f;
    float                    EffectsVolume = 0.0f;
    float                    GUIVolume = 0.0f;
    float                    MusicVolume = 0.0f;
    float                    CutsceneVolume = 0.0f;
    float                    SoundVariations = 0.75f;
    enum AdvancedSoundDetail AdvancedSoundDetail = AdvancedSoundDetail::High;
    bool                     AvoidForestPaths = false;
    bool                     VerboseMessages = true;
    bool                     ShowResourceChips = false;
    enum ResupplyMethod      ResupplyMethod = ResupplyMethod::ExitBuilding;
    float                    GUIFontScale = 1.0f;
    uint32_t                 AssetListTab = 0;
    enum EdgePanStyle        EdgePanStyle = EdgePanStyle::Push;
    enum MousePanStyle       MousePanStyle = MousePanStyle::Terrain;
    RV3MsecTime              msecDoubleClick = 250;
    SelectionStyle           primarySelectionStyle = SelectionStyle::Brigade;
    uint32_t                 NextLoadingTip = 0;
    uint32_t                 NumAutoSaveSlots = 3;
    uint32_t                 NumQuickSaveSlots = 1;
    uint32_t                 LastAutoSaveSlot = 0;   // 1-based; 0: none yet
    uint32_t                 LastQuickSaveSlot = 0;  // 1-based; 0: none yet
    uint32_t                 AutoSaveFrequencyMinutes = 30;

private:
    friend class RV3BoundSerializer<KVSettings>;

    // Entries of the game's string table.
    static constexpr uint32_t kTextAutoSaveName      = 285;
    static constexpr uint32_t kTextShaderTooOld      = 719;   // "%VERTMODEL%", "%PIXMODEL%"
    static constexpr uint32_t kTextDesktopResolution = 1249;
    static constexpr uint32_t kTextCustomPreset      = 1250;  // the settings match no entry
    static constexpr uint32_t kTextQuickSaveName     = 1704;

    // The text of an entry of the game's string table.
    static std::wstring GameText(uint32_t index);
    // The name of entry index of a preset list, or game text 1250 for -1.
    template <class Entry>
    static std::wstring NameOf(const std::vector<Entry>& list, int32_t index);
    // The reflection and refraction switches, in the water presets' order.
    std::array<bool, 4> Reflections() const;
    std::array<bool, 4> Refractions() const;

    // The game text of a save name with the next of count slots after last.
    std::wstring NextSaveName(RV3App& app, uint32_t text, uint32_t count, uint32_t& last);
    // ReadAutodetectFile with the files being read around this one, outermost
    // first, and the count of files included so far.
    void ReadAutodetectFile(RV3App& app, SettingsResolver& resolver, const std::wstring& fileName,
                            int32_t& detailMin, int32_t& detailMax, uint32_t& budgetMin, uint32_t& budgetMax,
                            std::vector<std::wstring>& chain, int32_t& includes);
    // Reads an included rule file into tree; refuses one past the bounds.
    static void LoadIncludedRules(RV3App& app, const std::wstring& fileName, const std::vector<std::wstring>& chain,
                                  int32_t& includes, RV3XMLTree& tree);

    std::vector<DisplayMode>         m_displayModes;
    std::vector<DetailPreset>        m_detailPresets;
    std::vector<TextureDetailPreset> m_textureDetailPresets;
    std::vector<ShadowPreset>        m_shadowPresets;
    std::vector<WaterPreset>         m_waterPresets;
    std::vector<GroundCoverPreset>   m_groundCoverPresets;
    std::vector<ModelDetailPreset>   m_modelDetailPresets;
    std::vector<ShaderPreset>        m_shaderPresets;
    std::vector<ShaderVersionEntry>  m_pixelShaderVersions;
    std::vector<ShaderVersionEntry>  m_vertexShaderVersions;
    std::vector<SoundPreset>         m_soundPresets;

    std::array<uint32_t, 3>  m_assetListSortColumn{};
    std::array<bool, 3>      m_assetListSortReverse{};
    std::array<bool, 12>     m_assetListFilter = kAssetListFilterDefaults;

    RV3Caps m_adapters;
};

// The settings as the children of an element, one per key (see above).
template <>
class RV3BoundSerializer<KVSettings> : public RV3BoundSerializerBase<KVSettings> {
public:
    using RV3BoundSerializerBase<KVSettings>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    // Raises an RV3Exception naming the element and its value for a value
    // that does not read.
    void ReadXML(const RV3XMLTree& tree) override;

    // One key of the file: its name and how its member is bound.
    struct Key;

private:
    // ReadXML inside its element trail.
    void ReadKeys(const RV3XMLTree& tree);
    // The keys in the order of the file.
    static std::span<const Key> Keys();
};

// As children "major" then "minor", each left out when 0 and read as 0 when missing.
template <>
class RV3BoundSerializer<KVSettings::ShaderVersion> : public RV3BoundSerializerBase<KVSettings::ShaderVersion> {
public:
    using RV3BoundSerializerBase<KVSettings::ShaderVersion>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

RV3_ENUM_NAMES(KVSettings::Detail, {"lowest", KVSettings::Detail::Lowest}, {"low", KVSettings::Detail::Low},
               {"medium", KVSettings::Detail::Medium}, {"high", KVSettings::Detail::High});
RV3_ENUM_NAMES(enum KVSettings::TerrainShader, {"high", KVSettings::TerrainShader::High},
               {"low", KVSettings::TerrainShader::Low});
RV3_ENUM_NAMES(enum KVSettings::WaterShader, {"high", KVSettings::WaterShader::High},
               {"low", KVSettings::WaterShader::Low});
RV3_ENUM_NAMES(enum KVSettings::CityShader, {"high", KVSettings::CityShader::High},
               {"low", KVSettings::CityShader::Low});
RV3_ENUM_NAMES(enum KVSettings::AdvancedSoundDetail, {"off", KVSettings::AdvancedSoundDetail::Off},
               {"low", KVSettings::AdvancedSoundDetail::Low}, {"high", KVSettings::AdvancedSoundDetail::High});
RV3_ENUM_NAMES(KVSettings::SelectionStyle, {"group", KVSettings::SelectionStyle::Group},
               {"brigade", KVSettings::SelectionStyle::Brigade});
RV3_ENUM_NAMES(enum KVSettings::ResupplyMethod, {"exitbuilding", KVSettings::ResupplyMethod::ExitBuilding},
               {"exitradius", KVSettings::ResupplyMethod::ExitRadius});
RV3_ENUM_NAMES(enum KVSettings::MousePanStyle, {"terrain", KVSettings::MousePanStyle::Terrain},
               {"camera", KVSettings::MousePanStyle::Camera});
RV3_ENUM_NAMES(enum KVSettings::EdgePanStyle, {"off", KVSettings::EdgePanStyle::Off},
               {"auto", KVSettings::EdgePanStyle::Auto}, {"push", KVSettings::EdgePanStyle::Push});

// Compiled once, in KVSettings.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVSettings>;
extern template class RV3BoundSerializerBase<KVSettings::ShaderVersion>;
