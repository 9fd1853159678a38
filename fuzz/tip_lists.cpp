// The tutorial tips' list and the loading tips' list (split at the first NUL
// byte), read by the tip manager as the game's start reads them, through the
// file manager from files in memory. An accepted pair must give each topic
// the game's text of the name a tip gave, keep no empty loading-tip key, and the
// loading tips must come round in file order through the settings.

#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzTargets.h"
#include "game/session/KVTipManager.h"
#include "game/session/TestSession.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"

namespace {

constexpr std::size_t kLargestLists = 16384;

}  // namespace

int FuzzTipLists(const uint8_t* data, std::size_t size) {
    if (size > kLargestLists) return 0;
    fuzz::LoadStrings();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string tutorial = bytes.substr(0, split);
    const std::string loading = split == std::string::npos ? std::string() : bytes.substr(split + 1);

    kvtest::TestSession app({.files = kvtest::SessionFiles::MemoryOverData, .settings = true});
    app.memoryFiles->Add(L"resources\\data\\tutorialtips.xnt", tutorial);
    app.memoryFiles->Add(L"resources\\data\\loadingtips.xnt", loading);
    KVTipManager& tips = app.game->GetTipManager();
    try {
        if (tips.LoadTips() != 1) fuzz::Fail("a manager with an application read nothing");
    } catch (const RV3Exception&) {
        return 0;
    } catch (const RV3LanguageException&) {
        return 0;
    }
    for (std::size_t topic = 0; topic < KVTipManager::kTopicCount; ++topic) {
        const RV3LanguageEntry* tip = tips.GetTip(topic);
        const RV3LanguageEntry* named = nullptr;
        if (tip && (!GetLanguage(kLanguageKV).TryGetEntry(tip->name, named) || named != tip))
            fuzz::Fail("a topic shows an entry that is not the game's text of its name");
        tips.ShowTip(topic, nullptr);
        if (tips.IsShown(topic)) fuzz::Fail("a tip was shown without a scene");
    }
    const auto& keys = tips.GetLoadingTipKeys();
    for (const std::string& key : keys)
        if (key.empty()) fuzz::Fail("a loading tip without a key was kept");
    if (keys.empty()) {
        if (tips.GetNextLoadingTip()) fuzz::Fail("a tip came from an empty list");
        return 0;
    }
    app.settings.NextLoadingTip = static_cast<uint32_t>(keys.size()) + 3;
    try {
        for (std::size_t i = 0; i <= keys.size(); ++i) {
            const RV3LanguageEntry* tip = tips.GetNextLoadingTip();
            if (!tip || tip->name != keys[i % keys.size()]) fuzz::Fail("the loading tips left their file order");
            if (app.settings.NextLoadingTip != i % keys.size() + 1) fuzz::Fail("the setting lost the tips' place");
        }
    } catch (const RV3LanguageException&) {
        // A key the game's texts lack.
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzTipLists(data, size); }
#endif
