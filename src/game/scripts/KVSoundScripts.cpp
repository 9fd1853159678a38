/*
 * Runs the sound and music commands against the designer, sound manager and settings of the
 * script's host. The serializers first turn argument words into channels and name classes; Execute
 * then finds its host anew on each run and answers kFailed when an object it needs is absent.
 * Volume and mute commands change their setting or flag first and refresh the playing sounds
 * afterwards. Apart from playsound, which plays without a designer, and soundvolume, which needs
 * only the host, the commands act through the designer or its composer.
 */
#include "game/scripts/KVSoundScripts.h"

#include <memory>

#include "game/app/settings/KVSettings.h"
#include "game/audio/KVMusicComposer.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/scripts/KVReportScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVSoundScriptCommands.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundManager.h"

#include <array>
#include <string_view>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3StringRef.h"

// Explicit instantiation emits the base serializer's members for both types in this translation
// unit.
template class RV3BoundSerializerBase<SoundScripts::SoundEngine>;
template class RV3BoundSerializerBase<KVNameClass>;

namespace {

// By value; "master" is read as the first channel, which writes as "all".
constexpr std::array<std::wstring_view, 6> kChannelNames = {L"all", L"music", L"objects", L"atmos", L"gui", L"cutscene"};

// Marked noreturn so that SoundEngineFromString may end on this call without a return value.
[[noreturn]] void ThrowUnknownChannel() {
    RV3_THROW(RV3ScriptException, std::wstring(L"Unnown Sound Engine"), "KVSoundScripts");
}

}  // namespace

namespace SoundScripts {

// The position in kChannelNames is the enum value, so "atmos" at index 3 becomes channel 3; the
// array and the enum must keep the same order. The comparison is exact, so "Atmos" raises.
SoundEngine SoundEngineFromString(const std::wstring& text) {
    if (text == L"master") return kAll;
    for (std::size_t value = 0; value < kChannelNames.size(); ++value)
        if (text == kChannelNames[value]) return static_cast<SoundEngine>(value);
    ThrowUnknownChannel();
}

std::wstring SoundEngineToString(SoundEngine value) {
    // Guards the array access: with six names, 0 to 5 pass, while 6 or a negative value raises.
    if (value < 0 || static_cast<std::size_t>(value) >= kChannelNames.size()) ThrowUnknownChannel();
    return std::wstring(kChannelNames[static_cast<std::size_t>(value)]);
}

}  // namespace SoundScripts

void RV3BoundSerializer<SoundScripts::SoundEngine>::ToString(std::wstring& out) {
    out = SoundScripts::SoundEngineToString(*m_value);
}

void RV3BoundSerializer<SoundScripts::SoundEngine>::FromString(const RV3StringRef& text) {
    *m_value = SoundScripts::SoundEngineFromString(std::wstring(text.Get()));
}

// The leading space parts the word from what the line already holds. Any value but kNameClassName
// is written as "class".
void RV3BoundSerializer<KVNameClass>::WriteParam(std::wstring& line) {
    line += *m_value == kNameClassName ? L" name" : L" class";
}

void RV3BoundSerializer<KVNameClass>::ReadParam(RV3ParamList& params) {
    // The position is marked before the word is consumed, so that a failed read can give it back.
    const RV3ParamList::Mark mark = params.GetMark();
    try {
        std::wstring word;
        MakeBoundSerializer(&word).ReadParamNotify(params);
        if (word == L"name") {
            *m_value = kNameClassName;
        } else if (word == L"class") {
            *m_value = kNameClassClass;
        } else {
            // Caught by the handler just below, so an unknown word and a failed read take the same
            // way out.
            RV3_THROW(RV3Exception, std::wstring(L"Neither name nor class specified."), "KVSoundScripts");
        }
    } catch (const RV3Exception&) {
        // Rewinding comes before the default is tried. With "tank" next in line and TakeDefault
        // answering true, the read ends without an error and "tank" is still there for the next
        // argument; when it answers false, the caught error goes on to the caller.
        params.Restore(mark);
        if (!TakeDefault()) throw;
    }
}

// --- the sound commands' runs ---

namespace {

// Folds three cases into one null: no host, no designer, or a designer of another class. A
// non-null result therefore also proves the host non-null, which the callers that go on to use the
// host rely on.
KVSoundDesigner* DesignerOf(KVScriptHost* host) {
    return host ? dynamic_cast<KVSoundDesigner*>(host->GetSoundDesigner()) : nullptr;
}

// Without a sound manager this does nothing, and the setting or flag changed before it stays
// changed.
void RefreshVolumes(KVScriptHost& host) {
    if (RV3SoundManager* sounds = host.GetSoundManager()) sounds->RefreshVolumes();
}

// The volume provider a played sound follows on its channel: music plays at the master's level.
SoundVolumeFunction ChannelProvider(SoundScripts::SoundEngine channel) {
    switch (channel) {
    case SoundScripts::kObjects: return &KVSoundDesigner::EffectsVolumeProvider;
    case SoundScripts::kAtmos: return &KVSoundDesigner::AtmosVolumeProvider;
    case SoundScripts::kGui: return &KVSoundDesigner::GUIVolumeProvider;
    case SoundScripts::kCutscene: return &KVSoundDesigner::CutsceneVolumeProvider;
    default: return &KVSoundDesigner::MasterVolumeProvider;
    }
}

// Whether the file is found as a data file's name is found: a confined path
// to a regular file that really lies inside one of the game's folders.
bool IsGameFile(RV3Script* script, const std::string& path) {
    // Dereferences script and its manager untested; Execute may call this only because finding the
    // host has already proved both non-null.
    RV3ScriptHost*  app = script->GetManager()->GetApp();
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return false;
    try {
        return files->OpenNamedFile(ToWide(path)) != nullptr;
    } catch (const RV3Exception&) {
        return false;
    }
}

}  // namespace

// Judges the file name as bound, so the arguments must have been read before this is asked.
bool RV3ScriptCommandPlaySound::MayRunFromSavedGame() const { return IsContainedRelativePath(ToWide(fileName)); }

int RV3ScriptCommandPlaySound::Execute(float, float, RV3Script* script) {
    KVScriptHost*    host = KVScriptHost::Of(script);
    RV3SoundManager* sounds = host ? host->GetSoundManager() : nullptr;
    if (!sounds) return kFailed;
    // With the detail setting off, the command is done before the file is looked for, so a missing
    // file makes no difference here.
    if (host->GetSettings().AdvancedSoundDetail == KVSettings::AdvancedSoundDetail::Off) return kDone;
    // The sound manager gets the plain name together with the l10n flag, so the check has to
    // localize the path itself to test the localized file.
    if (!IsGameFile(script, l10n ? RV3SoundManager::LocalizePath(fileName) : fileName)) return kDone;
    KVSoundDesigner*    designer = DesignerOf(host);
    // A missing designer does not stop the sound: it is played with a null provider and a null
    // designer.
    SoundVolumeFunction provider = designer ? ChannelProvider(system) : nullptr;
    try {
        // A streamed sound is started by its name. Any other must first be found and cached, since
        // it is played by its index; if either step fails, nothing is played and the answer is
        // still kDone.
        if (stream) {
            sounds->PlayStreamedSound(fileName, volume, provider, designer, tag, l10n);
        } else if (RV3Sound* sound = sounds->GetSound(fileName, true, l10n); sound && sound->Cache()) {
            sounds->PlaySound2D(sound->GetIndex(), volume, provider, designer, tag);
        }
    } catch (const RV3Exception&) {
        // A sound that cannot be read is not played; the script goes on.
    }
    return kDone;
}

int KVScriptCommandSoundReload::Execute(float, float, RV3Script* script) {
    KVScriptHost*    host = KVScriptHost::Of(script);
    KVSoundDesigner* designer = DesignerOf(host);
    if (!designer) return kFailed;
    const bool all = engine == SoundScripts::kAll;
    // Each group is deleted before it is loaded again. Music and cutscene match none of the three
    // tests and fall through to kDone.
    if (all || engine == SoundScripts::kObjects) {
        designer->DeleteObjectSounds();
        designer->LoadObjectSounds(true);
    }
    if (all || engine == SoundScripts::kAtmos) {
        designer->DeleteEnvSounds();
        // A reload enters the game's regions again; one naming no ambient sound is reported.
        designer->LoadEnvSounds(true);
        // Without a game there are no regions to check. With "all", a region lacking its sound
        // raises here after the object sounds are reloaded but before the interface sounds are
        // touched.
        if (const KVScriptContext* context = host->GetScriptContext())
            for (const auto& region : context->GetEnvSoundRegions())
                if (!designer->GetEnvSound(region->soundIndex))
                    RV3_THROW(RV3ScriptException,
                              std::wstring(L"Error loading environment sound region. Environment sound index not found."),
                              "KVSoundScripts");
    }
    if (all || engine == SoundScripts::kGui) {
        designer->DeleteGUISounds();
        designer->LoadGUISounds(true);
    }
    return kDone;
}

int KVScriptCommandSoundVolume::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    if (!host) return kFailed;
    KVSettings& settings = host->GetSettings();
    switch (channel) {
    case SoundScripts::kAll: settings.MasterVolume = volume; break;
    case SoundScripts::kObjects: settings.EffectsVolume = volume; break;
    case SoundScripts::kMusic: settings.MusicVolume = volume; break;
    case SoundScripts::kAtmos: settings.AtmosVolume = volume; break;
    case SoundScripts::kGui: settings.GUIVolume = volume; break;
    case SoundScripts::kCutscene: break;
    }
    // Must follow the switch, so that the refresh comes after the new setting is stored.
    RefreshVolumes(*host);
    return kDone;
}

void KVScriptCommandSoundMute::BindArguments(RV3ScriptArguments& args) {
    // The three leading words are read under one handler that adds the syntax to the engine's
    // error. "mute objects off class tank" gives channel kObjects, on false, matching by class and
    // the names {tank}.
    try {
        args.Optional(channel, SoundScripts::kAll);
        args.Optional(on, true);
        args.Optional(matchBy, kNameClassName);
    } catch (const RV3Exception& error) {
        RV3_THROW(RV3Exception, error.NarrowMessage() + "\nSyntax: " + kSyntax, "KVSoundScripts");
    }
    // Kept apart from the block above because a failure here is swallowed, not reported.
    try {
        args.List(names);
    } catch (const RV3Exception&) {
        // The names read so far stay.
    }
}

int KVScriptCommandSoundMute::Execute(float, float, RV3Script* script) {
    KVScriptHost*    host = KVScriptHost::Of(script);
    KVSoundDesigner* designer = DesignerOf(host);
    if (!designer) return kFailed;
    switch (channel) {
    case SoundScripts::kAll: designer->SetMasterMuted(on); break;
    case SoundScripts::kMusic: designer->SetMusicMuted(on); break;
    case SoundScripts::kAtmos: designer->SetAtmosMuted(on); break;
    // Only this channel uses names and matchBy; the others ignore them.
    case SoundScripts::kObjects: designer->MuteObjectLayers(names, matchBy == kNameClassClass, on); break;
    case SoundScripts::kGui:
    case SoundScripts::kCutscene: break;
    }
    RefreshVolumes(*host);
    return kDone;
}

int KVScriptCommandSoundSolo::Execute(float, float, RV3Script* script) {
    KVSoundDesigner* designer = DesignerOf(KVScriptHost::Of(script));
    if (!designer) return kFailed;
    // Here "all" means the object layers too, unlike in mute, where it sets the master flag.
    if (channel == SoundScripts::kAll || channel == SoundScripts::kObjects)
        designer->SoloObjectLayers(names, matchBy == kNameClassClass);
    return kDone;
}

int KVScriptCommandMusicOverrideIntensity::Execute(float, float, RV3Script* script) {
    KVSoundDesigner* designer = DesignerOf(KVScriptHost::Of(script));
    KVMusicComposer* composer = designer ? designer->GetComposer() : nullptr;
    if (!composer) return kFailed;
    // Tested before parsing, since a missing word means release and must not reach the parser.
    if (intensity.empty()) {
        composer->ClearIntensityOverride();
        return kDone;
    }
    const KVMusicIntensity level = ParseMusicIntensity(intensity);
    // kMusicOff counts as a bad word, so this command can never force the music off.
    if (level == kMusicOff) RV3_THROW(RV3Exception, std::wstring(L"Bad intensity string!"), "KVSoundScripts");
    composer->OverrideIntensity(level);
    return kDone;
}

int KVScriptCommandMusicSetSection::Execute(float, float, RV3Script* script) {
    KVSoundDesigner* designer = DesignerOf(KVScriptHost::Of(script));
    KVMusicComposer* composer = designer ? designer->GetComposer() : nullptr;
    if (!composer) return kFailed;
    // When no name was given, the empty string is passed on to the composer as it is.
    composer->SetSection(section);
    return kDone;
}

// Needs only the designer, so it also runs while no game exists.
int KVScriptCommandSaveSoundCache::Execute(float, float, RV3Script* script) {
    KVSoundDesigner* designer = DesignerOf(KVScriptHost::Of(script));
    if (!designer) return kFailed;
    designer->SaveSoundGroupCache();
    return kDone;
}

int KVScriptCommandLoadSoundCache::Execute(float, float, RV3Script* script) {
    KVSoundDesigner* designer = DesignerOf(KVScriptHost::Of(script));
    if (!designer) return kFailed;
    // The rolloff curves are read again too, ahead of the sound group cache.
    designer->LoadRolloffCurves();
    designer->LoadSoundGroupCache(true);
    return kDone;
}
