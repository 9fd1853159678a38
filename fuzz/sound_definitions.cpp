// The sound designer's definition files, split at NUL bytes in this order:
// the rolloff curves, the sound-group cache, the interface sounds, the
// music's composition, the object sounds and the ambient sounds (none when
// either part is empty), stored in memory where the designer reads them and
// read by its Init as the game's start reads them; then 50 frames of its
// think with the group caching on and every interface sound asked for, the
// ambient sounds heard from a ring of regions the listening point walks
// through (emptied of them before the regions go at frame 40). Only the engine's errors may refuse
// the files. The cache the groups write must read back: written, read by a
// new designer and written again, it comes out the same (after one pass,
// which settles what the cache's number format rounds).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVEnvSound.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/session/TestSession.h"
#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

constexpr std::size_t kLargestDefinitions = 1 << 15;

std::vector<std::string> SplitDefinitions(const std::string& bytes, std::size_t parts) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < parts; ++i) {
        const std::size_t nul = bytes.find('\0', start);
        if (nul == std::string::npos) break;
        out.push_back(bytes.substr(start, nul - start));
        start = nul + 1;
    }
    out.push_back(start <= bytes.size() ? bytes.substr(start) : std::string());
    out.resize(parts);
    return out;
}

std::string GroupCacheText(KVSoundDesigner& designer) {
    std::string text = "<soundgroupcache>\n";
    for (std::size_t g = 0; g < designer.GetSoundGroupCount(); ++g) designer.GetSoundGroup(g)->WriteCache(text);
    return text + "</soundgroupcache>";
}

struct DefinitionFiles {
    std::string curves, cache, gui, music, objects, ambience;
};

// Without a part of its own the object sounds define no class.
constexpr const char* kNoObjectSounds = "<objectsound soundtype=\"none\"/>";
constexpr const char* kNoEnvSounds = "<envsound name=\"none\"/>";

// A designer started over the files: null when they are refused.
std::unique_ptr<KVSoundDesigner> StartDesigner(kvtest::TestSession& app, const DefinitionFiles& files) {
    app.memoryFiles->Add(ToWide(KVSoundDesigner::kRolloffCurvesFile), files.curves);
    app.memoryFiles->Add(ToWide(KVSoundDesigner::kGroupCacheFile), files.cache);
    app.memoryFiles->Add(ToWide(KVSoundDesigner::kGUISoundsFile), files.gui);
    app.memoryFiles->Add(ToWide(KVSoundDesigner::kComposerFile), files.music);
    app.memoryFiles->Add(ToWide(KVSoundDesigner::kObjectSoundsFile), files.objects.empty() ? kNoObjectSounds : files.objects);
    app.memoryFiles->Add(ToWide(KVSoundDesigner::kEnvSoundsFile), files.ambience.empty() ? kNoEnvSounds : files.ambience);
    auto designer = std::make_unique<KVSoundDesigner>(&app, &app.settings);
    try {
        designer->Init();
    } catch (const RV3Exception&) {
        return nullptr;
    }
    return designer;
}

}  // namespace

int FuzzSoundDefinitions(const uint8_t* data, std::size_t size) {
    if (size > kLargestDefinitions) return 0;
    fuzz::LoadStrings();
    const std::vector<std::string> parts = SplitDefinitions(std::string(reinterpret_cast<const char*>(data), size), 6);
    const DefinitionFiles files{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};

    kvtest::TestSession app({.files = kvtest::SessionFiles::MemoryOverData, .configuration = true, .settings = true});
    if (!app.GetSoundManager()) app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
    std::unique_ptr<KVSoundDesigner> designer = StartDesigner(app, files);
    if (!designer) return 0;
    designer->SetLoadingSoundGroups(true);
    KVWorldObject object(&app);  // outside any world: heard nowhere, forgotten at once
    // A region for every ambient sound and one naming none, on a ring around (100, 100).
    std::vector<std::unique_ptr<KVEnvSoundRegion>> regions;
    for (std::size_t k = 0; k <= designer->GetEnvSoundCount() && k < 8; ++k) {
        regions.push_back(std::make_unique<KVEnvSoundRegion>(100.0f + 10.0f * static_cast<float>(k % 3),
                                                             100.0f + 7.0f * static_cast<float>(k / 3),
                                                             static_cast<float>(k), static_cast<uint8_t>(k)));
        if (designer->EnterEnvSoundRegion(*regions.back()) != (k < designer->GetEnvSoundCount()))
            fuzz::Fail("a region was entered by an index no ambient sound has, or refused by one it has");
    }
    try {
        for (int frame = 0; frame < 50; ++frame) {
            for (std::size_t k = 0; k < designer->GetEnvSoundCount(); ++k) {
                KVEnvSound::View view;
                view.listeningPoint = {80.0f + static_cast<float>(frame), 100.0f + static_cast<float>(frame % 7)};
                view.hasCamera = true;
                view.eyeHeight = static_cast<float>(frame % 5) * 10.0f;
                designer->GetEnvSound(k)->UpdateSource(view, 33.0f);
            }
            if (frame == 40) {
                designer->ClearEnvSoundRegions();
                regions.clear();
            }
            designer->PlayObjectSound(frame % 55, object, 1.0f, 0);
            designer->QueueObjectSoundEvent(frame % 55, object, static_cast<uint32_t>(designer->GetSoundTimeMs()), nullptr);
            designer->Think(33.0f);
            if (frame == 10) designer->SetState(KVSoundDesigner::kStateLoading);
            if (frame == 30) designer->SetState(KVSoundDesigner::kStateGame);
            if (KVMusicComposer* composer = designer->GetComposer())
                if (KVMusicSection* section = composer->GetSection(static_cast<std::size_t>(frame)))
                    section->CacheNextSegment();
            designer->PlayGUISound(frame % 18);
        }
    } catch (const RV3Exception&) {
        // A type without a definition, or a group sound the manager lacks.
    }

    const std::string first = GroupCacheText(*designer);
    designer->DeleteObjectSounds();
    designer.reset();
    std::unique_ptr<KVSoundDesigner> second =
        StartDesigner(app, {files.curves, first, files.gui, files.music, files.objects, files.ambience});
    if (!second) fuzz::Fail("the cache the groups wrote was refused");
    const std::string settled = GroupCacheText(*second);
    second.reset();
    std::unique_ptr<KVSoundDesigner> third =
        StartDesigner(app, {files.curves, settled, files.gui, files.music, files.objects, files.ambience});
    if (!third) fuzz::Fail("the cache read back was refused");
    if (GroupCacheText(*third) != settled) fuzz::Fail("the cache did not read back as it was written");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return FuzzSoundDefinitions(data, size);
}
#endif
