// A campaign list file ("resources/entities/campaigns/campaignlist.xnt") read
// as the campaign chooser reads it: the configuration reader, then the entry
// tree, with an entity manager that knows the engine's classes so pictures
// become sprite types. Every entry of an accepted list must name its holder,
// and a copy of the tree must be the same tree with its own links.

#include <cstdint>
#include <string>

#include "FuzzTargets.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/session/TestSession.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

constexpr std::size_t kLargestList = 8192;

// The entries below, and the number of them; false when one names another holder.
bool HoldersAgree(const KVCampaignEntry& entry, std::size_t& count) {
    for (const KVCampaignEntry& child : entry.children) {
        ++count;
        if (child.parent != &entry || !HoldersAgree(child, count)) return false;
    }
    return true;
}

bool SameTree(const KVCampaignEntry& a, const KVCampaignEntry& b) {
    if (a.name != b.name || a.title != b.title || a.description != b.description || a.capital != b.capital ||
        a.location != b.location || a.cityCount != b.cityCount || a.pictureType != b.pictureType ||
        a.disabled != b.disabled || a.showHeader != b.showHeader || a.factionNumber != b.factionNumber ||
        a.campaignFile != b.campaignFile || a.children.size() != b.children.size())
        return false;
    auto other = b.children.begin();
    for (const KVCampaignEntry& child : a.children)
        if (&child == &*other || !SameTree(child, *other++)) return false;
    return true;
}

}  // namespace

int FuzzCampaignList(const uint8_t* data, std::size_t size) {
    if (size > kLargestList) return 0;
    fuzz::LoadStrings();
    kvtest::SessionSpec spec;
    spec.configuration = true;
    kvtest::TestSession app(spec);
    RegisterEngineEntityClasses(dynamic_cast<RV3EntityManager&>(*app.GetEntityManager()));
    RV3ConfigNode root(&app, "campaignlist", 0);
    KVCampaignEntry tree;
    try {
        if (!root.ParseText(reinterpret_cast<const char*>(data), size) || root.Children().empty()) return 0;
        tree.Read(*root.Children().front());
    } catch (const RV3Exception&) {
        return 0;
    } catch (const RV3LanguageException&) {
        return 0;
    }
    std::size_t count = 0;
    if (!HoldersAgree(tree, count)) fuzz::Fail("an entry names another entry as its holder");
    const KVCampaignEntry copy = tree;
    std::size_t copied = 0;
    if (!HoldersAgree(copy, copied) || copied != count) fuzz::Fail("a copy's entries name the original's holders");
    if (!SameTree(tree, copy)) fuzz::Fail("a copy differs from the tree it copies");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCampaignList(data, size); }
#endif
