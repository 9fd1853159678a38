/*
 * Decides what the game sounds like from moment to moment. Init reads the definition files into
 * the composer, the rolloff curves, the shared sound groups and the object, environment and GUI
 * sounds. Think then moves the level offsets, starts at most one caching per call and lets the
 * composer and the sounds think. The volume getters add those offsets to the settings in decibels,
 * and the provider callbacks serve the sums to sound handles. Groups are reloaded in place, so
 * references to them outlast a reload.
 */
#include "game/audio/KVSoundDesigner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/app/settings/KVSettings.h"
#include "game/audio/KVObjectSoundLayer.h"
#include "game/hud/KVAlertManager.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVSoundEvents.h"
#include "game/world/KVWorldObject.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundActionBase.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// In decibels. The muted getters return it and the fades stop there, though a sum can come out
// lower still, as -80 and -10 make -90.
constexpr float kSilence = -80.0f;

// A definition file parsed whole, or nothing: the file is closed either way.
std::unique_ptr<RV3ConfigNode> ReadDefinitions(RV3App* app, const char* path, const std::string& root, int flags) {
    // No app or no file manager ends in the same null as a file that does not open, so callers
    // have one failure to test.
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    std::unique_ptr<RV3File> file =
        files ? files->OpenOrSayRefused(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY) : nullptr;
    if (!file) return nullptr;
    auto tree = std::make_unique<RV3ConfigNode>(app, std::string(), 0);
    bool parsed = false;
    try {
        // A bad file may show as a result other than 1 or as an exception; both become false here,
        // so that Close is reached.
        parsed = tree->ParseStream(file.get(), root, flags, path) == 1;
    } catch (const RV3Exception&) {
        parsed = false;
    }
    file->Close();
    return parsed ? std::move(tree) : nullptr;
}

// One step of a level towards target, linear in gain over one second.
float FadeInGain(float offset, float seconds, bool down) {
    // An offset of 0 is a gain of 1, so half a second down leaves 0.5 and the next half reaches 0.
    // The test below keeps zero and negative gains from GainToVolume, as they have no level in
    // decibels.
    const float gain = VolumeToGain(offset) + (down ? -seconds : seconds);
    return gain > 0.0f ? GainToVolume(gain) : kSilence;
}

// Depth first, each child's subtree before its next sibling.
bool HoldsTitleScene(const RV3GUIWindowHierarchy& window) {
    // The window passed in is not tested itself, only what lies below it. The first title scene
    // found ends the whole walk.
    for (const auto& child : window.GetChildren()) {
        if (dynamic_cast<const KVTitleSceneWindow*>(child.get())) return true;
        if (HoldsTitleScene(*child)) return true;
    }
    return false;
}

// The min and max stop at the target, so a long frame cannot overshoot it: from -1 towards 0 with
// a step of 4 gives 0, not 3.
float Approach(float value, float target, float step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

KVSoundDesigner::KVSoundDesigner(RV3App* app, KVSettings* settings) : app(app), settings(settings) {
    // From here on KVUnitSoundNames::Installed() answers with this designer, which is why the
    // destructor has to take it back.
    KVUnitSoundNames::Install(this);
}

KVSoundDesigner::~KVSoundDesigner() {
    rolloffCurves.clear();
    composer.reset();
    // The sounds go before the groups they play from. Further down, the index and the order, which
    // only point at groups, are emptied before soundGroups, which owns them.
    DeleteObjectSounds();
    DeleteEnvSounds();
    DeleteGUISounds();
    // Another designer may have been installed since; that one stays.
    if (KVUnitSoundNames::Installed() == this) KVUnitSoundNames::Install(nullptr);
    groupIndex.clear();
    groupOrder.clear();
    soundGroups.Clear();
}

// The order matters: groups hold curve indices, so the curves come first, and LookupSoundGroup
// throws for a group not yet added, so the groups come before the sounds. A composer, object,
// environment or GUI file that fails stops the loading with 0, while the curves and the group
// cache may be absent.
int KVSoundDesigner::Init() {
    composer = std::make_unique<KVMusicComposer>(this);
    std::unique_ptr<RV3ConfigNode> music = ReadDefinitions(app, kComposerFile, "composer", 0);
    if (!music) {
        std::fputs("Error Loading Composer File\n", stdout);
        return 0;
    }
    if (composer->Load(music.get()) != 1) return 0;
    LoadRolloffCurves();
    LoadSoundGroupCache(false);
    if (LoadObjectSounds(false) != 1) return 0;
    if (LoadEnvSounds(false) != 1) return 0;
    return LoadGUISounds(false);
}

// Only the loading and game states touch levels and music; any other value is just stored. The
// offsets jump here instead of fading, and Think moves them only in the game state, so the world
// stays silent for the whole of a load.
void KVSoundDesigner::SetState(int32_t newState) {
    if (newState == kStateLoading) {
        atmosOffset = effectsOffset = kSilence;
        if (composer) {
            composer->SetIntensity(kMusicHigh);
            composer->SetSection("A");
            composer->SetLoopTime(30000);
            // The loading screen's music starts at once, as after an intensity change.
            composer->Reevaluate();
        }
    } else if (newState == kStateGame) {
        atmosOffset = effectsOffset = 0.0f;
        if (composer) {
            composer->SetIntensity(kMusicCalm);
            composer->SetSection("A");
        }
    }
    state = newState;
}

int32_t KVSoundDesigner::CurrentSoundDetail() const {
    // Without settings the detail is 2, the number ReadMinDetail gives for "high".
    return settings ? static_cast<int32_t>(settings->AdvancedSoundDetail) : 2;
}

void KVSoundDesigner::ApplySoundDetail() {
    // A class without a definition leaves its slot null, while envSounds holds only sounds that
    // loaded. Noting the detail at the end keeps Think from doing this again until the setting
    // changes.
    for (auto& sound : objectSounds)
        if (sound) sound->ApplySoundDetail();
    for (auto& sound : envSounds) sound->UpdateEnabled();
    soundDetailSeen = CurrentSoundDetail();
}

// dt is in milliseconds. The offsets are moved before ThinkSounds, so a level that the sounds read
// through the getters is already this frame's.
void KVSoundDesigner::Think(float dt) {
    RV3ProfileScope section("KVSoundDesigner::Think", __LINE__);
    const float seconds = dt / 1000.0f;
    auto* game = KVGame::OfApp(app);
    // The system pause (held while the in-game menu is open) silences the
    // world around the listener; either pause silences the object sounds not
    // meant to play on while the game stands still.
    const bool systemPaused = game && game->GetGameTime().IsPauseLocked();
    const bool paused = game && (game->GetGameTime().IsPaused() || systemPaused);
    RV3SoundManager* sounds = app ? app->GetSoundManager() : nullptr;
    const RV3Vector3D listener = sounds ? sounds->GetListenerPosition() : RV3Vector3D();

    if (state == kStateLoading) {
        musicOffsetTarget = -3.0f;
    } else if (state == kStateGame) {
        UpdateMusicIntensity(dt);
        // Each fade runs only until it reaches its end, and is clamped because a tiny gain can
        // convert to less than -80. A pause without the lock goes the other way: the world stays
        // up and only pauseOffset falls.
        if (systemPaused) {
            if (effectsOffset > kSilence) effectsOffset = std::max(FadeInGain(effectsOffset, seconds, true), kSilence);
            if (atmosOffset > kSilence) atmosOffset = std::max(FadeInGain(atmosOffset, seconds, true), kSilence);
        } else {
            if (effectsOffset < 0.0f) effectsOffset = std::min(FadeInGain(effectsOffset, seconds, false), 0.0f);
            if (atmosOffset < 0.0f) atmosOffset = std::min(FadeInGain(atmosOffset, seconds, false), 0.0f);
        }
        // The music is at -15 up to a height of 15, then rises in a straight line to -6 at 30 and
        // stays there; at 22.5 it is 9 * 0.5 - 15 = -10.5. A title scene or cutscene gets the -6
        // at any height.
        const float height = listener.y;
        if (IsPresentationPlaying())
            musicOffsetTarget = -6.0f;
        else
            musicOffsetTarget = 9.0f * std::min(std::max(height - 15.0f, 0.0f) / 15.0f, 1.0f) - 15.0f;
    }

    // The setting is read afresh on each call, so a change takes hold at the next Think without a
    // reload.
    if (CurrentSoundDetail() != soundDetailSeen) ApplySoundDetail();
    if (groupCaching) {
        RV3ProfileScope caching("loadingsoundgroups", __LINE__);
        CacheGroupStep();
    }
    // In debug mode a pause does not move this offset, though the effects and atmosphere fades
    // above still run. Otherwise the 80 dB down or up take two seconds.
    if (app && app->GetDebug())
        pauseOffset = 0.0f;
    else
        pauseOffset = Approach(pauseOffset, paused ? kSilence : 0.0f, 40.0f * seconds);
    // At 10 dB a second the whole climb from -15 to -6 takes 0.9 seconds, so quick camera moves do
    // not make the music jump.
    musicOffset = Approach(musicOffset, musicOffsetTarget, 10.0f * seconds);
    ThinkSounds(dt);

    // The sound space is (map y, height, map x).
    listenerGroundHeight = game && game->GetTerrain() ? game->GetTerrainHeight(listener.z, listener.x) : 0.0f;
}

void KVSoundDesigner::ThinkSounds(float dt) {
    if (composer) composer->Think(dt);
    RV3ProfileScope objects("objsoundthink", __LINE__);
    for (auto& sound : objectSounds)
        if (sound) sound->Think(dt);
    // Both scopes last to the end of the method, so this one opens inside objsoundthink.
    RV3ProfileScope ambience("envsoundthink", __LINE__);
    for (auto& sound : envSounds) sound->Think(dt);
}

// Appends to envSounds, so DeleteEnvSounds has to run before a reload, or the sounds would be
// there twice. A definition that does not load is skipped and the others go on; only an unreadable
// file gives 0.
int KVSoundDesigner::LoadEnvSounds(bool reload) {
    std::unique_ptr<RV3ConfigNode> tree = ReadDefinitions(app, kEnvSoundsFile, std::string(), 0);
    if (!tree) {
        std::fputs("Error Loading environment Sound File\n", stdout);
        return 0;
    }
    for (const auto& child : tree->Children()) {
        if (child->GetName() != "envsound") continue;
        auto sound = std::make_unique<KVEnvSound>(*this);
        if (sound->Load(child.get(), reload) != 1) continue;
        // The designer's ApplySoundDetail runs only on a change of the setting, so a new sound has
        // to take the present detail here.
        sound->UpdateEnabled();
        envSounds.push_back(std::move(sound));
    }
    // The sounds were made anew: the map's regions go into their trees again.
    if (reload)
        if (auto* game = KVGame::OfApp(app))
            for (const auto& region : game->GetEnvSoundRegions()) EnterEnvSoundRegion(*region);
    return 1;
}

void KVSoundDesigner::DeleteEnvSounds() { envSounds.clear(); }

// False when no sound answers to the region's soundIndex; the region is then left out. After a
// reload LoadEnvSounds comes through here again for the game's regions, since the new sounds start
// without them.
bool KVSoundDesigner::EnterEnvSoundRegion(KVEnvSoundRegion& region) {
    KVEnvSound* sound = GetEnvSound(region.soundIndex);
    if (!sound) return false;
    sound->AddRegion(region);
    return true;
}

void KVSoundDesigner::ClearEnvSoundRegions() {
    for (auto& sound : envSounds) sound->ClearRegions();
}

std::vector<KVSessionSound::DebugEnvironmentLayer> KVSoundDesigner::GetDebugEnvironmentLayers() const {
    std::vector<DebugEnvironmentLayer> layers;
    for (const auto& sound : envSounds) {
        DebugEnvironmentLayer layer;
        layer.colour = sound->GetColour();
        layer.corners = {{{sound->GetSource().x, sound->GetSource().y},
                          {sound->GetTargetSource().x, sound->GetTargetSource().y}}};
        // A pointer into the sound, not a copy: the result must be dropped before DeleteEnvSounds
        // destroys the sounds.
        layer.emitters = &sound->GetDebugEmitters();
        layers.push_back(layer);
    }
    return layers;
}

std::vector<KVSessionSound::DebugRegion> KVSoundDesigner::GetDebugRegions() const {
    std::vector<DebugRegion> regions;
    for (const auto& sound : envSounds) {
        DebugRegion region;
        region.name = sound->GetName();
        region.distance = sound->GetDistance();
        region.range = sound->GetMaxDist();
        for (const auto& layer : sound->GetLayers()) region.layers.push_back(layer->Describe());
        regions.push_back(std::move(region));
    }
    return regions;
}

int KVSoundDesigner::LoadObjectSounds(bool reload) {
    std::unique_ptr<RV3ConfigNode> tree = ReadDefinitions(app, kObjectSoundsFile, std::string(), 0);
    if (!tree) {
        std::fputs("Error Loading object Sound File\n", stdout);
        return 0;
    }
    for (const auto& child : tree->Children()) {
        if (child->GetName() != "objectsound") continue;
        auto sound = std::make_unique<KVObjectSound>(*this);
        if (sound->Load(child.get(), reload) != 1) continue;
        sound->ApplySoundDetail();
        // There is one slot per class, so the last definition of a class wins. A class whose
        // definition is gone from the file keeps its old sound on a reload unless
        // DeleteObjectSounds ran first.
        objectSounds[static_cast<std::size_t>(sound->GetSoundClass())] = std::move(sound);
    }
    return 1;
}

void KVSoundDesigner::DeleteObjectSounds() {
    for (auto& sound : objectSounds) sound.reset();
}

// Null when no sound is loaded for the class, so the result has to be tested before use, as
// QueueObjectSoundEvent does.
KVObjectSoundInstance* KVSoundDesigner::PlayObjectSound(int32_t soundClass, KVWorldObject& object, float amount,
                                                        uint32_t flags) const {
    KVObjectSound* sound = GetObjectSound(soundClass);
    return sound ? sound->Attach(object, amount, flags) : nullptr;
}

// An event hangs on an instance, so the object is attached first, with an amount of 1 and no
// flags. Where that gives no instance, the event is dropped without an error.
void KVSoundDesigner::QueueObjectSoundEvent(int32_t soundClass, KVWorldObject& object, uint32_t time,
                                            KVSoundGroup* group) const {
    if (KVObjectSoundInstance* instance = PlayObjectSound(soundClass, object, 1.0f, 0)) instance->QueueEvent(time, group);
}

// An empty list stands for all layers. With names given, the layers not named keep the state they
// had, so calls add up.
void KVSoundDesigner::MuteObjectLayers(const std::vector<std::string>& names, bool byClass, bool muted) {
    for (auto& sound : objectSounds) {
        if (!sound) continue;
        for (const auto& layer : sound->GetLayers()) {
            const std::string& key = byClass ? layer->className : layer->name;
            if (names.empty() || std::find(names.begin(), names.end(), key) != names.end()) layer->muted = muted;
        }
    }
}

// Sets the mute of each layer, so earlier calls to MuteObjectLayers are overwritten. An empty list
// matches nothing here and mutes them all.
void KVSoundDesigner::SoloObjectLayers(const std::vector<std::string>& names, bool byClass) {
    for (auto& sound : objectSounds) {
        if (!sound) continue;
        for (const auto& layer : sound->GetLayers()) {
            const std::string& key = byClass ? layer->className : layer->name;
            layer->muted = std::find(names.begin(), names.end(), key) == names.end();
        }
    }
}

// True for a title scene anywhere below the root window or for a script found under the name
// "cutscene". The cheaper answer is not cached: Think asks again on each call in the game state.
bool KVSoundDesigner::IsPresentationPlaying() const {
    if (!app) return false;
    if (const RV3RootWindow* root = app->GetRootWindow(); root && HoldsTitleScene(*root)) return true;
    RV3PtrList<RV3Script>& scripts = app->GetScriptManager().GetScripts();
    return app->GetScriptManager().FindScript(L"cutscene", scripts.Begin()) != scripts.End();
}

float KVSoundDesigner::MeasureActivity() const {
    auto* game = KVGame::OfApp(app);
    // The alert manager is asked for only once there is a game scene. Without one the activity is
    // 0.
    const KVAlertManager* alerts = game && game->GetGameScene() ? game->GetAlertManager() : nullptr;
    if (!alerts) return 0.0f;
    const auto attacked = static_cast<uint32_t>(alerts->GetAlerts(KVAlertManager::UnitAttackLight).size());
    const auto sighted = static_cast<uint32_t>(alerts->GetAlerts(KVAlertManager::UnitVisibleLight).size());
    // An attack counts 1 and a sighting half: two attacks and three sightings make 3.5.
    return static_cast<float>(attacked) + 0.5f * static_cast<float>(sighted);
}

// Gathers time and measures only when more than a second has come together, so the alerts are not
// counted each frame. The timer is left alone before the call because the other overload adds dt
// itself.
void KVSoundDesigner::UpdateMusicIntensity(float dt) {
    if (musicTimer + dt > 1000.0f)
        UpdateMusicIntensity(dt, MeasureActivity());
    else
        musicTimer += dt;
}

void KVSoundDesigner::UpdateMusicIntensity(float dt, float activity) {
    musicTimer += dt;
    if (!(musicTimer > 1000.0f)) return;
    // A full level decays in five minutes.
    float level = musicLevel - musicTimer / 300000.0f;
    if (!(level > 0.0f)) level = 0.0f;
    // What counts is the change relative to the last measure: from 1 to 3 adds (3 - 1) / (1 + 1) =
    // 1, from 3 to 2 takes off 1 / 4. Steady activity adds nothing, however high, so a long fight
    // still lets the level decay. The + 1 keeps a quiet start from dividing by zero.
    level += (activity - lastActivity) / (lastActivity + 1.0f);
    level = std::min(level, 1.0f);
    // Negated so that a NaN becomes 0 as well as a negative level; musicLevel thus stays from 0 to
    // 1.
    if (!(level > 0.0f)) level = 0.0f;
    musicLevel = level;
    // Low is the least chosen here, even at level 0; kMusicCalm comes from SetState.
    const KVMusicIntensity intensity = level >= 0.66f ? kMusicHigh : level >= 0.33f ? kMusicMid : kMusicLow;
    if (composer) composer->SetIntensity(intensity);
    lastActivity = activity;
    // Back to 0 and not down by 1000, as the decay above has already used up all the time
    // gathered.
    musicTimer = 0.0f;
    // A new section is drawn only at full rest: the level is 0, no other section is lined up, and
    // the present one has lasted long enough.
    if (composer && level == 0.0f && composer->GetNextSection() == composer->GetCurrentSection() &&
        composer->GetTimeInSection() > 600000)
        composer->ChooseRandomSection();
}

// Goes round the groups in small steps: a call either looks in on the pending sound or deals with
// the next need of one group. The cursor stays on a group while its sound is pending and then
// moves on, so the groups fill side by side, one sound a round, and none waits for another to be
// complete.
void KVSoundDesigner::CacheGroupStep() {
    // The wrap and the empty test both have to come before groupOrder is indexed.
    if (cacheCursor >= groupOrder.size()) cacheCursor = 0;
    if (groupOrder.empty()) return;
    RV3SoundManager* sounds = app ? app->GetSoundManager() : nullptr;
    KVSoundGroup& group = *groupOrder[cacheCursor];
    if (pendingSoundId >= 0 && sounds && pendingSoundId < sounds->GetSoundCount()) {
        RV3Sound* sound = sounds->GetSoundByIndex(pendingSoundId, true);
        const RV3SoundCacheState cacheState = sound->GetCacheState();
        // A sound still caching goes on to the wait in the last branch, whether the group holds it
        // or not. Membership matters only once the caching has ended, when the result would be
        // counted.
        if (cacheState != Caching && !group.HoldsSound(pendingSoundId)) {
            // The group was read again meanwhile without that sound: nothing to count.
        } else if (cacheState == Cached) {
            group.MarkCached(pendingSoundId);
        } else if (cacheState == NotCached) {
            // The worker gave up on it (a file that does not read); asking
            // again would start the same failing caching every frame.
            group.MarkFailed(pendingSoundId);
            plat::DebugOutput("Sound group " + group.GetName() + ": sound " + sound->GetName() +
                              " does not cache; the group goes on without it.\n");
        } else {
            return;
        }
        ++cacheCursor;
        pendingSoundId = -1;
        return;
    }
    // A group that only streams is passed over without looking at its counts.
    if (group.IsStreamOnly()) {
        ++cacheCursor;
    } else if (group.GetCachedCount() < group.GetCacheTarget()) {
        const int32_t id = group.FirstUncachedSound();
        // A negative id is a normal end, with nothing left to try. An id that leads to no sound is
        // not, and throws below.
        RV3Sound* sound = sounds && id >= 0 ? sounds->GetSoundByIndex(id, true) : nullptr;
        if (!sound) {
            if (id < 0) {
                // Every sound left has failed: the group keeps what it has.
                ++cacheCursor;
                return;
            }
            RV3_THROW(RV3Exception, std::string("Error caching sound group. Could not find next uncached sound."),
                      "KVSoundDesigner");
        }
        // Cached already, perhaps for another group with the same sound: it is counted at once and
        // no caching is started.
        if (sound->GetCacheState() == Cached) {
            group.MarkCached(id);
            ++cacheCursor;
        } else if (sound->GetCacheState() == Caching) {
            // Already on its way (its caching began before the groups were read again): it is
            // waited for, as a second caching of one sound is refused.
            pendingSoundId = id;
        } else {
            sounds->CacheSoundAsync(sound);
            pendingSoundId = id;
        }
    } else if (group.GetCachedCount() > group.GetCacheTarget()) {
        // The surplus goes in a single step, whereas filling up takes a round for each sound.
        group.DropSurplus();
        ++cacheCursor;
    } else {
        ++cacheCursor;
    }
}

void KVSoundDesigner::PlayGUISound(int32_t type) {
    // Detail 0 silences the GUI altogether. Past this test a type without a definition is an error
    // and throws, but a missing group or sound manager, or a pick outside the manager's sounds,
    // just plays nothing.
    if (type == kGUISoundNone || CurrentSoundDetail() == 0) return;
    const KVGUISound* sound = GetGUISound(type);
    if (!sound)
        RV3_THROW(RV3Exception, std::string("Error playing gui sound. Invalid sound type, or sound type node defined."),
                  "KVSoundDesigner");
    KVSoundGroup* group = sound->GetGroup();
    RV3SoundManager* sounds = app ? app->GetSoundManager() : nullptr;
    if (!group || !sounds) return;
    const int32_t id = group->Pick();
    if (id < 0 || id >= sounds->GetSoundCount()) return;
    // Both are decibels, so they add: a GUI level of -6 and a sound at -3 play at -9.
    sounds->PlaySound2D(id, GetGUIVolume() + sound->GetVolume(), nullptr, nullptr, std::wstring());
}

// Null for a type out of range as well as for a slot with nothing loaded; the range test has to
// come before the index.
const KVGUISound* KVSoundDesigner::GetGUISound(int32_t type) const {
    return type >= 0 && type < KVGUISound::kTypeCount ? guiSounds[static_cast<std::size_t>(type)].get() : nullptr;
}

int KVSoundDesigner::LoadGUISounds(bool) {
    std::unique_ptr<RV3ConfigNode> tree = ReadDefinitions(app, kGUISoundsFile, std::string(), 0);
    if (!tree) {
        std::fputs("Error Loading GUI Sound File\n", stdout);
        return 0;
    }
    for (const auto& child : tree->Children()) {
        if (child->GetName() != "guisound") continue;
        auto sound = std::make_unique<KVGUISound>(*this);
        if (sound->Load(child.get()) != 1) continue;
        const auto slot = static_cast<std::size_t>(sound->GetType());
        // The last definition of a type wins. One that fails to load was skipped above and leaves
        // its slot as it was.
        guiSounds[slot] = std::move(sound);
    }
    return 1;
}

void KVSoundDesigner::DeleteGUISounds() {
    for (auto& sound : guiSounds) sound.reset();
}

std::string KVSoundDesigner::DescribeMusic() const {
    return FormatString("Intensity: %.1f, Last Activity: %.1f\n", musicLevel, lastActivity);
}

std::string KVSoundDesigner::DescribeComposer() const {
    std::string out;
    if (composer) composer->DescribeState(out);
    return out;
}

namespace {

// A file name without its folder.
std::string BareName(const std::string& path) {
    // Cuts after the last slash, backslash or drive colon: "sounds/gun/fire.wav" becomes
    // "fire.wav". A name with none of them comes back whole.
    const std::size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The instance's queued events and its voices, each voice followed by its handle's pending actions.
void DescribeVoices(const KVObjectSoundInstance& instance, const std::string& indent, const std::string& actionIndent,
                    std::string& out) {
    for (const KVObjectSoundEvent& event : instance.events) {
        std::string file = "default file";
        // The group's first sound stands for the whole group. An event without a group, or whose
        // group has no sounds, keeps "default file".
        if (event.group && !event.group->GetSounds().empty()) file = BareName(event.group->GetSounds().front().file);
        out += FormatString("%sQueued:%d, %s\n", indent.c_str(), static_cast<int>(event.time), file.c_str());
    }
    for (const auto& voice : instance.voices) {
        if (!voice->handle) continue;
        // Indexed with placement & 3 below, so further bits in the placement cannot lead past the
        // four prefixes.
        static constexpr const char* kPrefixes[] = {"", "L: ", "R: ", "S: "};
        std::string name;
        voice->handle->GetName(name);
        out += FormatString("%s%s%s (%.1fdB)\n", indent.c_str(), kPrefixes[voice->layer->placement & 3],
                            BareName(name).c_str(), voice->handle->GetVolume());
        for (const auto& action : voice->handle->GetActions()) {
            // A kind that is neither play nor fade is shown as a stop.
            const int kind = action->GetKind();
            const char* word = kind == RV3SoundActionBase::KindPlay   ? "Play"
                               : kind == RV3SoundActionBase::KindFade ? "Fade"
                                                                      : "Stop";
            out += FormatString("%s%d %s\n", actionIndent.c_str(), static_cast<int>(action->GetTime()), word);
        }
    }
}

}  // namespace

std::string KVSoundDesigner::DescribeSoundEvent(int32_t soundClass) const {
    const KVObjectSound* sound = GetObjectSound(soundClass);
    std::string out;
    // Comes before the name lookup below, which uses the class as an index.
    if (!sound || sound->GetInstances().empty()) return out;
    out += FormatString("%s (%.2f, %.2f)\n", GetSoundEventNames()[static_cast<std::size_t>(soundClass)],
                        static_cast<double>(sound->GetMaxSources()), sound->GetThreshold());
    RV3Vector3D listener;
    float viewX = 0.0f, viewZ = 1.0f, height = 0.0f;
    sound->ReadView(listener, viewX, viewZ, height);
    for (const auto& instance : sound->GetInstances()) {
        KVWorldObject* object = instance->GetObject();
        // An instance may have lost its object; it is still listed, but the lines below need an
        // object to measure.
        if (!object) {
            out += "    Invalid Obj\n";
            continue;
        }
        const RV3Vector3D p = object->GetSoundPosition(soundClass, nullptr);
        const float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
        // The direction for the factor lies on the ground plane alone. With the listener straight
        // above or below the object there is none, and 0, 0 is passed instead of a division by
        // zero. The distance printed does include the height.
        const float ground = std::sqrt(dx * dx + dz * dz);
        const float factor = ObjectSoundDistanceFactor(ground > 0 ? dx / ground : 0.0f, ground > 0 ? dz / ground : 0.0f,
                                                       viewX, viewZ, height);
        // Distances are divided by 1000 for kilometres, so 2500 shows as 2.50km. Strength is size
        // times weight: 40 and 0.5 give 20.00.
        out += FormatString("    ID:%d, %.2fkm (x%.2f), size:%.0f, strength:%.2f\n", static_cast<int>(object->GetID()),
                            std::sqrt(dx * dx + dy * dy + dz * dz) / 1000.0f, factor, instance->size,
                            instance->size * instance->weight);
        DescribeVoices(*instance, "        ", "            ", out);
    }
    return out;
}

std::string KVSoundDesigner::GetObjectDebugText(const KVWorldObject& shown) const {
    auto& object = const_cast<KVWorldObject&>(shown);
    std::string out;
    bool header = false;
    // Goes through the instances of all classes and picks out the object's by address. An object
    // with no instance gives an empty text.
    for (int32_t soundClass = 0; soundClass < KVObjectSound::kClassCount; ++soundClass) {
        const KVObjectSound* sound = GetObjectSound(soundClass);
        if (!sound) continue;
        for (const auto& instance : sound->GetInstances()) {
            if (instance->GetObject() != &object) continue;
            // The distance line is written once, at the first instance found, and so uses that
            // class's sound position.
            if (!header) {
                RV3Vector3D listener;
                float viewX = 0.0f, viewZ = 1.0f, height = 0.0f;
                sound->ReadView(listener, viewX, viewZ, height);
                const RV3Vector3D p = object.GetSoundPosition(soundClass, nullptr);
                const float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
                const float ground = std::sqrt(dx * dx + dz * dz);
                const float factor = ObjectSoundDistanceFactor(ground > 0 ? dx / ground : 0.0f,
                                                               ground > 0 ? dz / ground : 0.0f, viewX, viewZ, height);
                out += FormatString("ID:%d %.2fkm (x%.2f)\n", static_cast<int>(object.GetID()),
                                    std::sqrt(dx * dx + dy * dy + dz * dz) / 1000.0f, factor);
                header = true;
            }
            out += FormatString("%s size:%.0f\n", GetSoundEventNames()[static_cast<std::size_t>(soundClass)],
                                instance->size);
            DescribeVoices(*instance, "    ", "          ", out);
        }
    }
    return out;
}

// --- rolloff curves ---

void KVSoundDesigner::LoadRolloffCurves() {
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    std::unique_ptr<RV3File> file =
        files ? files->OpenOrSayRefused(RV3FileReference(kRolloffCurvesFile), RV3_FILE_READ | RV3_FILE_BINARY) : nullptr;
    // Without the file the curves already loaded stay.
    if (!file) return;
    RV3ConfigNode tree(app, std::string(), 0);
    bool parsed = false;
    try {
        parsed = tree.ParseStream(file.get(), "rolloffcurves", RV3ConfigNode::kAcceptLegacyRoot, kRolloffCurvesFile) == 1;
    } catch (const RV3Exception&) {
        parsed = false;
    }
    file->Close();
    // The groups hold curve indices: a bad edit keeps the curves they had,
    // or the next rolloff would end the game.
    if (!parsed) {
        plat::DebugOutput(std::string(kRolloffCurvesFile) + " does not parse; the rolloff curves stay as they were.\n");
        return;
    }
    // Filled aside and moved into place at the end, so an exception on the way leaves the old
    // curves whole.
    std::vector<KVRolloffCurve> curves;
    for (const auto& child : tree.Children()) {
        if (child->GetName() != "rolloffcurve") continue;
        KVRolloffCurve curve;
        curve.name = child->GetAttribute("name");
        for (const auto& point : child->Children()) {
            if (point->GetName() != "pt") continue;
            float x = 0.0f, value = 0.0f;
            // A value that is missing stays 0: a point holding only 5 becomes (5, 0). The points
            // keep the file's order.
            if (point->ValueCount() > 0) point->GetValueAt(0, &x, RV3ValueFloat, sizeof(float));
            if (point->ValueCount() > 1) point->GetValueAt(1, &value, RV3ValueFloat, sizeof(float));
            curve.points.emplace_back(x, value);
        }
        curves.push_back(std::move(curve));
    }
    // A curve's index is its position here, so the order in the file is what the indices rest on.
    rolloffCurves = std::move(curves);
}

// Names must match exactly, letter case included, and the first of two equal names wins. An
// unknown name throws, so a returned index is in range until the curves are loaded again.
int32_t KVSoundDesigner::FindRolloffCurve(const std::string& name) const {
    for (std::size_t i = 0; i < rolloffCurves.size(); ++i)
        if (rolloffCurves[i].name == name) return static_cast<int32_t>(i);
    RV3_THROW(RV3Exception, FormatString("Unknown rolloff curve: %s.", name.c_str()), "KVSoundDesigner");
}

// An index out of range gives an empty name here, where EvaluateRolloffCurve throws.
std::string KVSoundDesigner::GetRolloffCurveName(int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < rolloffCurves.size()
               ? rolloffCurves[static_cast<std::size_t>(index)].name
               : std::string();
}

float KVSoundDesigner::EvaluateRolloffCurve(int32_t index, float x) const {
    // Tested on each call, since a reload can leave fewer curves than there were when the index
    // was taken.
    if (index < 0 || static_cast<std::size_t>(index) >= rolloffCurves.size())
        RV3_THROW(RV3Exception,
                  FormatString("CurveIndex %d exceeds number of curves %d.", index,
                               static_cast<int>(rolloffCurves.size())),
                  "KVSoundDesigner");
    return EvaluateRolloffPoints(rolloffCurves[static_cast<std::size_t>(index)].points, x);
}

// --- sound groups ---

KVSoundDesigner::GroupRef KVSoundDesigner::FindSoundGroup(const std::string& name) const {
    // An unknown name gives an empty reference, whose Get() is null; callers test that and do not
    // dereference it.
    const auto found = groupIndex.find(name);
    return found == groupIndex.end() ? GroupRef() : found->second;
}

KVSoundDesigner::GroupRef KVSoundDesigner::LookupSoundGroup(RV3ConfigNode& node, bool reload) {
    const std::string name = KVSoundGroup::ReadName(node);
    GroupRef ref = FindSoundGroup(name);
    if (!ref.Get()) RV3_THROW(RV3Exception, FormatString("Sound Group not found: %s", name.c_str()), "KVSoundDesigner");
    if (reload) {
        // Emptied and filled again in place: the group stays the same object, so whoever holds a
        // reference gets the new content.
        ref->Clear();
        if (ref->Load(&node) != 1)
            RV3_THROW(RV3Exception, FormatString("Parsing Error: Error re-loading sound group: %s", name.c_str()),
                      "KVSoundDesigner");
    }
    return ref;
}

KVSoundDesigner::GroupRef KVSoundDesigner::AddSoundGroup(std::unique_ptr<KVSoundGroup> group) {
    if (!group || group->GetName().empty())
        RV3_THROW(RV3Exception, std::string("Error adding sound group. Shared sound groups must have names."),
                  "KVSoundDesigner");
    // soundGroups takes the ownership; groupOrder and groupIndex only point at the group.
    // groupOrder sets the order of caching and of the saved file. emplace leaves an existing entry
    // as it is, so the name must be new, which LoadSoundGroupCache checks beforehand.
    KVSoundGroup* raw = group.release();
    GroupRef ref(soundGroups.PushBack(raw));
    groupOrder.push_back(raw);
    groupIndex.emplace(raw->GetName(), ref);
    return ref;
}

void KVSoundDesigner::LoadSoundGroupCache(bool reload) {
    std::unique_ptr<RV3ConfigNode> tree =
        ReadDefinitions(app, kGroupCacheFile, "soundgroupcache", RV3ConfigNode::kAcceptLegacyRoot);
    if (tree) {
        for (const auto& child : tree->Children()) {
            if (child->GetName() != "soundgroup") continue;
            const std::string name = KVSoundGroup::ReadName(*child);
            GroupRef found = FindSoundGroup(name);
            // On a first load a name met twice is an error, even within the one file. On a reload
            // it is the usual case, and the group is refilled in place; groups no longer in the
            // file stay.
            if (found.Get() && !reload)
                RV3_THROW(RV3Exception, FormatString("Sound group already defined: %s", name.c_str()), "KVSoundDesigner");
            if (found.Get()) {
                found->Clear();
                found->Load(child.get());
            } else {
                auto group = std::make_unique<KVSoundGroup>(app ? app->GetSoundManager() : nullptr, this);
                group->Load(child.get());
                AddSoundGroup(std::move(group));
            }
        }
    }
    // Reached without a cache file too, since AddSoundGroup can bring in groups as well. The
    // pending id belongs to the earlier reading; CacheGroupStep recognises a sound that is still
    // caching and waits for it again.
    pendingSoundId = -1;
    groupCaching = true;
}

int KVSoundDesigner::SaveSoundGroupCache() {
    std::string text = "<soundgroupcache>\n";
    // Taken from groupOrder, so the groups are written in the order they were added.
    for (const KVSoundGroup* group : groupOrder) group->WriteCache(text);
    text += "</soundgroupcache>";
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return 0;
    // A partial cache would stop every later start: the text goes to a
    // file beside it, which then replaces it whole.
    const std::string temporary = std::string(kGroupCacheFile) + ".new";
    try {
        auto* disk = files->GetFileSystem<RV3Win32FileSystem>();
        std::unique_ptr<RV3File> file = disk->Open(RV3FileReference(temporary), RV3_FILE_WRITE | RV3_FILE_BINARY);
        if (!file) return 0;
        // A write that comes up short counts as a failure, and the text then never gets as far as
        // Move.
        const bool written = file->WriteStringRaw(text) == static_cast<int>(text.size());
        file->Close();
        // Windows does not normally rename a file that is still open, so the handle has to go
        // before Move.
        file.reset();
        if (!written || !disk->Move(temporary, std::string(kGroupCacheFile))) {
            disk->Delete(temporary);
            return 0;
        }
    } catch (const RV3Exception&) {
        return 0;
    }
    return 1;
}

std::string KVSoundDesigner::GetSoundCacheFolder() const {
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    return files ? ToUTF8(files->GetCommonDataFolder() + L"/cache/") : std::string();
}

float KVSoundDesigner::GetSoundVariations() const { return settings ? settings->SoundVariations : 1.0f; }

// --- levels ---

float KVSoundDesigner::GetMasterVolume() const {
    // Levels are decibels and add up, with 0 changing nothing. A mute returns the floor outright
    // in each getter, whatever the settings and offsets are.
    if (masterMuted) return kSilence;
    return settings ? settings->MasterVolume : 0.0f;
}
float KVSoundDesigner::GetEffectsVolume() const {
    if (masterMuted) return kSilence;
    // Settings of -6 for effects and -3 for the master with an offset of -10 give -19. pauseOffset
    // is not part of these sums.
    return (settings ? settings->EffectsVolume : 0.0f) + GetMasterVolume() + effectsOffset;
}
float KVSoundDesigner::GetAtmosVolume() const {
    if (masterMuted || atmosMuted) return kSilence;
    return (settings ? settings->AtmosVolume : 0.0f) + GetMasterVolume() + atmosOffset;
}
float KVSoundDesigner::GetGUIVolume() const {
    if (masterMuted) return kSilence;
    // No offset comes in, so GUI sounds keep their level through loading and the system pause.
    return (settings ? settings->GUIVolume : 0.0f) + GetMasterVolume();
}
float KVSoundDesigner::GetMusicVolume() const {
    if (masterMuted || musicMuted) return kSilence;
    // Follows musicOffset alone, so the system pause does not fade the music out.
    return (settings ? settings->MusicVolume : 0.0f) + GetMasterVolume() + musicOffset;
}
RV3SoundManager* KVSoundDesigner::GetSoundManager() const { return app ? app->GetSoundManager() : nullptr; }
float KVSoundDesigner::GetCutsceneVolume() const {
    if (masterMuted) return kSilence;
    return (settings ? settings->CutsceneVolume : 0.0f) + GetMasterVolume();
}

// The providers take the designer as a bare pointer. It must have been passed as a KVSoundDesigner
// pointer, as one to a base class could hold another address, and the designer must outlive the
// handles that ask.
float KVSoundDesigner::MasterVolumeProvider(void* designer, RV3SoundHandleBase*) {
    return static_cast<KVSoundDesigner*>(designer)->GetMasterVolume();
}
float KVSoundDesigner::EffectsVolumeProvider(void* designer, RV3SoundHandleBase*) {
    return static_cast<KVSoundDesigner*>(designer)->GetEffectsVolume();
}
float KVSoundDesigner::AtmosVolumeProvider(void* designer, RV3SoundHandleBase*) {
    return static_cast<KVSoundDesigner*>(designer)->GetAtmosVolume();
}
float KVSoundDesigner::GUIVolumeProvider(void* designer, RV3SoundHandleBase*) {
    return static_cast<KVSoundDesigner*>(designer)->GetGUIVolume();
}
float KVSoundDesigner::CutsceneVolumeProvider(void* designer, RV3SoundHandleBase*) {
    return static_cast<KVSoundDesigner*>(designer)->GetCutsceneVolume();
}

// --- what units, brigades and turrets ask ---

uint16_t KVSoundDesigner::LayerBit(const std::string& name) const {
    // Cut to 16 bits, as the flags in GetGroupTests are, so a flag at bit 16 or above would read
    // as 0 in both.
    return static_cast<uint16_t>(ParseObjectSoundFlag(name));
}

KVSoundGroup* KVSoundDesigner::LookupSoundGroup(const std::string& name) const { return FindSoundGroup(name).Get(); }

void KVSoundDesigner::GetGroupTests(const KVSoundGroup& group, float& probability, uint16_t& flags,
                                    uint16_t& notFlags) const {
    probability = group.GetProbability();
    flags = static_cast<uint16_t>(group.GetFlags());
    notFlags = static_cast<uint16_t>(group.GetNotFlags());
}

// In milliseconds, and 0 without a sound manager.
double KVSoundDesigner::GetSoundTimeMs() const {
    RV3SoundManager* sounds = app ? app->GetSoundManager() : nullptr;
    return sounds ? static_cast<double>(sounds->GetCurrentTime()) : 0.0;
}

void KVSoundDesigner::QueueObjectSoundEvent(KVEntityUnit& unit, int32_t soundEvent, double timeMs,
                                            KVSoundGroup* group) const {
    // With the class first and the object second this reaches the overload that does the queuing.
    // The cast drops the fraction, 1500.9 becoming 1500, and needs a time that is not negative and
    // fits in 32 bits.
    QueueObjectSoundEvent(soundEvent, unit, static_cast<uint32_t>(timeMs), group);
}
void KVSoundDesigner::QueueGroupSoundEvent(KVWorldObject& object, int32_t soundEvent, double timeMs,
                                           KVSoundGroup* group) const {
    QueueObjectSoundEvent(soundEvent, object, static_cast<uint32_t>(timeMs), group);
}
// A sound at a bare point has no object to attach: no class plays it.
void KVSoundDesigner::PlayGroupSound(KVSoundGroup&, int32_t, const RV3Vector3D&) const {}
void KVSoundDesigner::PlayObjectSound(int32_t soundClass, KVWorldObject& object, float volume) const {
    // The fourth argument selects the overload that attaches the sound; with three this method
    // would call itself.
    PlayObjectSound(soundClass, object, volume, 0);
}
void KVSoundDesigner::PlayFlaggedObjectSound(int32_t soundClass, KVWorldObject& object, float volume,
                                             uint32_t flags) const {
    // The instance returned is not passed on, so the caller cannot queue further events on it from
    // here.
    PlayObjectSound(soundClass, object, volume, flags);
}
