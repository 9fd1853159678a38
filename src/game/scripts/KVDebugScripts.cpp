// The game's commands of one plain value or none, and those that change the
// world's state and how it is drawn: their Execute, and the readers of their
// own where a command's reading errors become its usage line.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/settings/KVSettings.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVDevelopmentScriptCommands.h"
#include "game/scripts/KVFactionBoundaryScriptCommands.h"
#include "game/scripts/KVFlowScriptCommands.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVReportScriptCommands.h"
#include "game/scripts/KVRuleScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVScriptCommandDraw.h"
#include "game/scripts/KVScriptCommandPause.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/session/KVGameTime.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVRegionIndex.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldRules.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Types.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3ParamList.h"

// The header declares the base of the Dump serializer extern, so its member code has to be
// produced here; without that line, other files using it would fail to link.
template class RV3BoundSerializerBase<KVScriptCommandChangeSeason>;
template class RV3BoundSerializerBase<KVScriptCommandSetDay>;
template class RV3BoundSerializerBase<KVScriptCommandFog>;
template class RV3BoundSerializerBase<KVScriptCommandFadeFog>;
template class RV3BoundSerializerBase<KVScriptCommandDump>;

namespace {

// Raised when the first word of the command can't be read at all; a word that is read but not
// known, or a patch that isn't found, gets its own text followed by kFogSyntax.
constexpr const wchar_t* kFogMissing =
    L"Missing Parameter: Fog [clear|foggy|discover|undiscover|on|off] [PatchX PatchY]";
constexpr const wchar_t* kFogSyntax = L"Syntax: Fog [clear|foggy|discover|undiscover|off|on] [PatchX PatchY]";
constexpr const wchar_t* kFadeFogSyntax = L"Syntax: fadefog <fog blend (0..1)> <fade time>";

// The largest debug font asked for: a larger one would rasterise its text
// into a texture of no use on any screen.
constexpr uint32_t kMaxDebugFontHeight = 256;

// May give null, so each Execute that uses it tests the result before going further.
KVScriptContext* ContextOf(RV3Script* script) { return KVScriptHost::ContextOf(script); }

// Since this never returns, callers need no return of their own after it: the fog reader
// dereferences its search result directly after the check that raises here.
[[noreturn]] void RaiseScript(const std::wstring& text) { RV3_THROW(RV3ScriptException, text, "KVDebugScripts"); }

// Reads the command's declared arguments, its usage error in place of any reading error.
template <class X>
void ReadOrUsage(X& command, RV3ParamList& params, const std::string& usage) {
    // Anything derived from std::exception is replaced, so the player sees how to write the
    // command and not which argument failed. A range check on the values belongs after this call,
    // as the season reader does it, or its message would be swallowed too.
    try {
        RV3ScriptArgumentReader reader(params);
        command.BindArguments(reader);
    } catch (const std::exception&) {
        ThrowUsage(usage);
    }
}

// The same BindArguments drives reading and writing, so the order of the written arguments can't
// drift from the order in which they are read.
template <class X>
void WriteDeclared(X& command, std::wstring& line) {
    RV3ScriptArgumentWriter writer(line);
    command.BindArguments(writer);
}

// The ramp's entry for one index: i x factor in 32-bit float, its whole part
// held below 255 as an unsigned number (so a negative product, like NaN,
// gives 255), widened to 16 bits by 257 so that 255 is full intensity.
uint16_t GammaEntry(uint32_t index, float factor) {
    // With factor 1.5, index 100 gives 150 and the entry 150 x 257 = 38550; index 200 gives 300,
    // which fails the range test, so the preset 255 stands and the entry is 65535. The test comes
    // before the cast because converting a negative, too large or NaN float to an unsigned integer
    // is undefined.
    const float product = std::floor(static_cast<float>(index) * factor);
    uint32_t whole = 255;
    if (product >= 0.0f && product < 255.0f) whole = static_cast<uint32_t>(product);
    return static_cast<uint16_t>(whole * 257);
}

// Hidden and unexplored are separate bits of each cell: clear and foggy touch only the first,
// discover and undiscover only the second, and off removes both. For kOn no test matches, so the
// cells stay as they are. The patch is marked dirty once, after its last cell, whatever the mode.
void ApplyFogMode(KVScriptContext& context, KVWorldPatch& patch, KVScriptCommandFog::Mode mode) {
    using Fog = KVScriptCommandFog;
    for (uint8_t& cell : patch.fogCells) {
        if (mode == Fog::kClear || mode == Fog::kOff) cell &= static_cast<uint8_t>(~KVWorldPatch::kFogHidden);
        if (mode == Fog::kFoggy) cell |= KVWorldPatch::kFogHidden;
        if (mode == Fog::kDiscover || mode == Fog::kOff) cell &= static_cast<uint8_t>(~KVWorldPatch::kFogUnexplored);
        if (mode == Fog::kUndiscover) cell |= KVWorldPatch::kFogUnexplored;
    }
    context.Ground().MarkWorldPatchDirty(patch);
}

// Whether the reference was ever given an object, gone since or not.
template <class T>
bool EverSet(const std::weak_ptr<T>& reference) {
    // An empty reference shares ownership order with a default one, while an expired reference
    // still keeps its own control block and so compares as different. expired() would be true in
    // both cases and couldn't tell them apart.
    const std::weak_ptr<T> none;
    return reference.owner_before(none) || none.owner_before(reference);
}

// Without a session view for the current scene the redraw is skipped; the boundary held by the
// context has been changed by then all the same.
void RedrawBoundary(KVScriptContext& context) {
    if (KVSessionView* view = KVSessionView::Of(context.GetGameScene())) view->UpdateBoundary();
}

}  // namespace

// ---- One plain value or none ---------------------------------------------------------------------------

int KVScriptCommandAwardGold::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    KVEntityFaction* faction =
        context ? context->Factions().GetFaction(context->Factions().GetPlayerFactionIndex()) : nullptr;
    if (!faction) return kFailed;
    // The amount goes onto the player faction's base income. The sum is made in 64 bits so that it
    // can't overflow before the clamp: 2147483600 + 100 ends at 2147483647 instead of wrapping to
    // a negative number. A negative amount is held at the lower limit in the same way.
    const int64_t sum = int64_t{faction->GetBaseIncome()} + amount;
    faction->SetBaseIncome(static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                                    std::numeric_limits<int32_t>::max())));
    return kDone;
}

int KVScriptCommandDebugFontSize::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    auto* scene = dynamic_cast<KVEntityWorldScene*>(context->GetGameScene());
    RV3App* app = scene ? scene->GetApp() : nullptr;
    // A scene of another kind, or one without an app, counts as done and not as failed, unlike a
    // missing context.
    if (!app) return kDone;
    // A height of 0 becomes 1 and one of 1000 becomes 256. Clamping while the value is still
    // unsigned also keeps the cast to a signed height in range.
    const auto pixels = static_cast<int32_t>(std::clamp<uint32_t>(height, 1, kMaxDebugFontHeight));
    scene->debugFont = std::make_unique<RV3DebugFont>(app->GetDevice(), app->GetShaderManager(), &app->GetFontManager(),
                                                      RV3DebugFont::kFamily, pixels);
    return kDone;
}

int KVScriptCommandReloadEntities::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    // The host hands out its entity manager under another type, so the cast decides whether this
    // command can run; a null host or a manager of another class ends in kFailed.
    auto* entities = host ? dynamic_cast<RV3EntityManager*>(host->GetEntityManager()) : nullptr;
    if (!entities) return kFailed;
    entities->LoadEntityFiles();
    return kDone;
}

int KVScriptCommandReloadTextures::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    RV3ResourceManager* resources = host ? host->GetResourceManager() : nullptr;
    if (!resources) return kFailed;
    for (const auto& resource : resources->GetResources()) {
        // Textures not cached at this moment are passed over, so the command reloads what is in
        // use and doesn't pull in more.
        if (resource->GetKind() != RV3ResourceTexture || !resource->IsCached()) continue;
        // Release has to come first: Cache is what loads the texture anew, after the held copy has
        // been let go.
        resource->Release();
        resource->Cache();
    }
    return kDone;
}

int KVScriptCommandDump::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    if (!host) return kFailed;
    // A value of 0 passes both this test and the one for sounds, so both reports are printed,
    // resources first. A missing manager leaves out its own part and the command still ends as
    // done.
    if (what == 0 || what == 1)
        if (RV3ResourceManager* resources = host->GetResourceManager()) {
            resources->PrintStats(std::cout);
            std::cout.flush();
        }
    if (what == 0 || what == 2)
        if (RV3SoundManager* sounds = host->GetSoundManager()) sounds->PrintStats();
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandDump>::WriteParam(std::wstring& line) {
    // The space in front separates the word from what the line already holds. For 0 nothing is
    // written, which reads back as 0 because the reader leaves the default alone at the end of the
    // line.
    if (m_value->what == 1) line += L" resstats";
    if (m_value->what == 2) line += L" soundstats";
}

void RV3BoundSerializer<KVScriptCommandDump>::ReadParam(RV3ParamList& params) {
    if (params.AtEnd()) return;
    // The word is only looked at here. It is taken off the line further down, once it is known to
    // be one of the three, so an unknown word is left for whoever reads the parameters next.
    const std::wstring& word = params.CurrentText();
    int32_t what = -1;
    if (word == L"all") what = 0;
    if (word == L"resstats") what = 1;
    if (word == L"soundstats") what = 2;
    if (what < 0) return;
    std::wstring taken;
    // The text read into this string is thrown away; the read serves to move past the word that
    // was already recognised.
    MakeBoundSerializer(&taken).ReadParamNotify(params);
    m_value->what = what;
}

int KVScriptCommandPause::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // The two bits are tested independently, so one command can set the user's pause and the lock
    // together, both to the same value.
    if (pauseType & kPauseUser) context->SetPaused(pause);
    if (pauseType & kPauseSystem) context->SetPauseLock(pause);
    return kDone;
}

int KVScriptCommandTimeRate::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // An index past the last rate is ignored and still counts as done: with four rates, 0 to 3
    // take effect and 4 changes nothing. The check also keeps the cast to a signed index within
    // range.
    if (index < context->GetGameTime().GetTimeRates().size()) context->SetTimeRateIndex(static_cast<int32_t>(index));
    return kDone;
}

int KVScriptCommandLoadGlobals::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    context->LoadGlobals();
    return kDone;
}

int KVScriptCommandClipping::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    RV3Camera* camera = context ? context->GetCamera() : nullptr;
    if (!camera) return kFailed;
    camera->SetOwnerFlag(enabled ? 1 : 0);
    return kDone;
}

int KVScriptCommandWait::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // The wait is counted in game days and keeps its state in the command between calls. With 0.5
    // left and frames of 0.2 days, the first two calls leave 0.3 and 0.1 and block, and the third
    // falls below zero and is done. A wait of zero or less is done on its first call.
    if (remaining > 0.0f) remaining -= context->GetGameTime().GetFrameDays();
    return remaining > 0.0f ? kBlocked : kDone;
}

int KVScriptCommandSetGamePhase::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // The phase only moves forward through this command: asking for the current phase or an
    // earlier one changes nothing and is reported as done.
    if (static_cast<int32_t>(phase) > static_cast<int32_t>(context->Rules().GetGamePhase()))
        context->SetGamePhase(phase);
    return kDone;
}

int KVScriptCommandBuildCatapults::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // The flag is passed on as given, so false withdraws the permission as well as true granting
    // it. The two commands after this one differ only in the unlock they name.
    context->SetCanBuild(KVWorldRules::kUnlockCatapults, allowed);
    return kDone;
}

int KVScriptCommandBuildTriremes::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    context->SetCanBuild(KVWorldRules::kUnlockTriremes, allowed);
    return kDone;
}

int KVScriptCommandBuildPhalangites::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    context->SetCanBuild(KVWorldRules::kUnlockPhalangites, allowed);
    return kDone;
}

int KVScriptAutoSaveReport::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    KVScriptContext* context = host ? host->GetScriptContext() : nullptr;
    if (!context) return kFailed;
    const double counted = context->GetAutosaveTimer();
    // Infinity in the timer stands for a save that is due at once. It must be caught before the
    // subtraction, since the result would be minus infinity, which has no defined conversion to an
    // integer.
    if (counted == std::numeric_limits<double>::infinity()) {
        script->Log() << L"Saving right now!" << std::endl;
        return kDone;
    }
    // The setting is in minutes and the timer in seconds: at 10 minutes with 125.5 counted, 600 -
    // 125.5 = 474.5 and the log shows 474, the fraction being cut off.
    const double left = double(host->GetSettings().AutoSaveFrequencyMinutes) * 60.0 - counted;
    script->Log() << static_cast<long long>(left) << L" seconds left." << std::endl;
    return kDone;
}

// Does nothing and reports done, so a script holding this command carries on past it.
int KVScriptLaunchWei::Execute(float, float, RV3Script*) { return kDone; }

// ---- World state and display ---------------------------------------------------------------------------

void RV3BoundSerializer<KVScriptCommandFog>::WriteParam(std::wstring& line) {
    RV3ScriptArgumentWriter writer(line);
    writer.Required(m_value->mode);
    writer.Optional(m_value->patchX, -1);
    writer.Optional(m_value->patchY, -1);
}

void RV3BoundSerializer<KVScriptCommandFog>::ReadParam(RV3ParamList& params) {
    using Fog = KVScriptCommandFog;
    std::wstring word;
    // Only the reading of the mode word is guarded; an error in the patch coordinates below leaves
    // with the reader's own message.
    try {
        MakeBoundSerializer(&word).ReadParamNotify(params);
    } catch (const std::exception&) {
        RaiseScript(kFogMissing);
    }
    struct Named {
        std::wstring_view word;
        Fog::Mode         mode;
    };
    constexpr Named kModes[] = {{L"clear", Fog::kClear},           {L"foggy", Fog::kFoggy}, {L"discover", Fog::kDiscover},
                                {L"undiscover", Fog::kUndiscover}, {L"off", Fog::kOff},     {L"on", Fog::kOn}};
    // The comparison is exact, so the words count only in lower case.
    const auto found = std::find_if(std::begin(kModes), std::end(kModes), [&](const Named& m) { return m.word == word; });
    if (found == std::end(kModes)) RaiseScript(std::wstring(L"Unrecognized fog command. ") + kFogSyntax);
    m_value->mode = found->mode;
    RV3ScriptArgumentReader reader(params);
    reader.Optional(m_value->patchX, -1);
    reader.Optional(m_value->patchY, -1);
}

int KVScriptCommandFog::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // Negative coordinates never reach the lookup, where the cast would turn them into huge
    // unsigned ones. A null patch therefore means either that no patch was named or that none was
    // found; the branches below tell the two apart.
    KVWorldPatch* patch = patchX < 0 || patchY < 0 ? nullptr
                                                   : context->Ground().GetWorldPatch(static_cast<uint32_t>(patchX),
                                                                         static_cast<uint32_t>(patchY));
    if (patch) {
        ApplyFogMode(*context, *patch, mode);
    } else if (patchX == -1 && patchY == -1) {
        // The patches in map order, so that the rebuilds queue as the map lies.
        std::vector<KVWorldPatch*> patches;
        for (const auto& [key, each] : context->Ground().GetAllWorldPatches()) patches.push_back(each);
        // Rows by gridZ first, then gridX within a row, so the order doesn't depend on how the
        // container happens to iterate.
        std::sort(patches.begin(), patches.end(), [](const KVWorldPatch* a, const KVWorldPatch* b) {
            return a->gridZ != b->gridZ ? a->gridZ < b->gridZ : a->gridX < b->gridX;
        });
        for (KVWorldPatch* each : patches) ApplyFogMode(*context, *each, mode);
    } else {
        RaiseScript(L"Patch not found at given coordinates (" + std::to_wstring(patchX) + L", " +
                    std::to_wstring(patchY) + L"). " + kFogSyntax);
    }
    // The switch is global even when a patch was named: "Fog off 3 4" clears the cells of that
    // patch alone but turns the fog of war off everywhere. It comes last, so a patch that isn't
    // found raises before the switch is touched.
    if (mode == kOff) context->EditTuning().fogOfWar = false;
    if (mode == kOn) context->EditTuning().fogOfWar = true;
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandFadeFog>::WriteParam(std::wstring& line) { WriteDeclared(*m_value, line); }

void RV3BoundSerializer<KVScriptCommandFadeFog>::ReadParam(RV3ParamList& params) {
    try {
        RV3ScriptArgumentReader reader(params);
        m_value->BindArguments(reader);
    } catch (const RV3Exception&) {
        RaiseScript(kFadeFogSyntax);
    }
}

int KVScriptCommandFadeFog::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // The scene of the first run is the one faded; once it is gone there is
    // nothing left to fade, whatever scene a new game shows.
    if (!EverSet(scene)) {
        auto* shown = dynamic_cast<KVEntityGameScene*>(context->GetGameScene());
        if (!shown) return kFailed;
        // Held weakly, so a fade in progress doesn't keep a closed scene alive.
        scene = shown->GetLifeRef();
    }
    std::shared_ptr<KVEntityGameScene> fading = scene.lock();
    if (!fading) return kDone;
    // Zero, a negative time and NaN all set the blend at once; this also keeps the division below
    // from ever seeing zero.
    if (!(fadeTime > 0.0f)) {
        fading->fogBlend = blend;
        return kDone;
    }
    // The frame time is brought from milliseconds to seconds. fadeTime is the time for a whole
    // unit of blend, not for this particular change: with 2, a frame of 50 ms moves 0.025, and
    // going from 0 to 0.5 takes one second.
    const float step = context->GetGameTime().GetRealFrameTime() / 1000.0f / fadeTime;
    float& current = fading->fogBlend;
    if (blend > current) {
        // Moves only while more than one step remains, so the blend can't overshoot. From 0.98
        // towards 1 with a step of 0.025 neither branch returns, and the line at the end sets
        // exactly 1.
        if (blend > current + step) {
            current += step;
            return kBlocked;
        }
    } else if (blend < current - step) {
        current -= step;
        return kBlocked;
    }
    current = blend;
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandChangeSeason>::WriteParam(std::wstring& line) { WriteDeclared(*m_value, line); }

void RV3BoundSerializer<KVScriptCommandChangeSeason>::ReadParam(RV3ParamList& params) {
    ReadOrUsage(*m_value, params, "changeseason <season number>");
    const float season = m_value->season;
    // Written as a negated range so that NaN is refused too. Fractions pass, so 2.5 is a valid
    // position, while 4 is not.
    if (!(season >= 0.0f && season < 4.0f))
        RV3_THROW(RV3ScriptException, std::string("Season must be between 0 and ") + "3", "KVDebugScripts");
}

int KVScriptCommandChangeSeason::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    RV3TerrainEngine* terrain = context ? context->GetRegionIndex().GetTerrain() : nullptr;
    if (!terrain) return kFailed;
    // The value is stored directly, with no gradual change from the position before it.
    terrain->seasonPosition = season;
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandSetDay>::WriteParam(std::wstring& line) { WriteDeclared(*m_value, line); }

void RV3BoundSerializer<KVScriptCommandSetDay>::ReadParam(RV3ParamList& params) {
    ReadOrUsage(*m_value, params, "SetDay [-abs] <day>");
}

int KVScriptCommandSetDay::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // Without the flag the number is an offset: on day 120, 5 leads to day 125, whereas with -abs
    // it leads to day 5.
    context->SetGameDay(abs ? day : context->Clock().GetGameDay() + day);
    return kDone;
}

int KVScriptCommandSetBoundary::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // One or two points raise before anything is changed. No points at all is allowed and means
    // that only the message is replaced, while the boundary stays as it was.
    if (!points.empty() && points.size() < 3) RaiseScript(L"Boundary needs at least 3 pts defined.");
    // The key first: an unknown one raises before the boundary changes.
    context->SetBoundaryMessage(message);
    if (points.empty()) return kDone;
    auto boundary = std::make_unique<RV3StaticPoly>(static_cast<uint32_t>(points.size()));
    boundary->SetPoints(points);
    // Ownership passes to the context, so the polygon must have its points by now. The redraw
    // follows, once the new boundary is in place.
    context->SetBoundary(std::move(boundary));
    RedrawBoundary(*context);
    return kDone;
}

int KVScriptCommandClearBoundary::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    // The context takes null as no boundary. The view is updated last, after both the boundary and
    // its message have been replaced.
    context->SetBoundary(nullptr);
    context->SetBoundaryMessage(std::string());
    RedrawBoundary(*context);
    return kDone;
}

int KVScriptCommandDraw::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = ContextOf(script);
    if (!context) return kFailed;
    auto* scene = dynamic_cast<KVEntityWorldScene*>(context->GetGameScene());
    // A scene of the wrong kind raises a message in the game's language here, where a missing
    // context merely returns kFailed.
    if (!scene) RV3_THROW(RV3Exception, GetLanguageText("Strings::ScriptExceptionNoScene"), "KVDebugScripts");
    uint32_t bits = 0;
    for (KVEntityWorldScene::DrawFlag layer : layers) bits |= layer;
    // With flags 0110 and bits 0011, on gives 0111, off 0100, toggle 0101 and set 0011. An empty
    // layer list leaves the flags alone in the first three modes, but set then switches every
    // layer off.
    switch (mode) {
    case kOn: scene->drawFlags |= bits; break;
    case kOff: scene->drawFlags &= ~bits; break;
    case kToggle: scene->drawFlags ^= bits; break;
    case kSet: scene->drawFlags = bits; break;
    }
    return kDone;
}

int KVScriptSetGamma::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    RV3Display* display = host ? host->GetDisplay() : nullptr;
    gfx9::Device* device = display ? display->GetDevice() : nullptr;
    if (!device) return kFailed;
    gfx9::D3DGAMMARAMP ramp{};
    // All three channels get the same curve, so greys stay grey and only the brightness changes.
    for (uint32_t i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = GammaEntry(i, factor);
    device->SetGammaRamp(0, 0, &ramp);
    return kDone;
}
