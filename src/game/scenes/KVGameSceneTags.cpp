// The scene's tag list: object tags, floating texts and the news, each
// listed only once it may be shown.

#include "game/scenes/KVEntityGameScene.h"
#include "game/present/KVFloatingTag.h"
#include "game/present/KVNewsTag.h"
#include "game/present/KVObjectTag.h"

namespace {

constexpr int32_t kTagShown = 1;
constexpr int32_t kNewsKind = 1;

}  // namespace

KVEntityGameScene::TagRef KVEntityGameScene::AddTag(std::unique_ptr<KVTagBase>& tag) {
    if (!tag || tag->Create() != kTagShown) return TagRef();
    return TagRef(tags.PushBack(tag.release()));
}

KVEntityGameScene::TagRef KVEntityGameScene::AddObjectTag(
    const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object) {
    // A tag of a dead object could never be shown.
    if (!object.IsValid()) return TagRef();
    std::unique_ptr<KVTagBase> tag = std::make_unique<KVObjectTag>(object, this);
    return AddTag(tag);
}

void KVEntityGameScene::AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position,
                                       const RV3Vector3D& velocity) {
    std::unique_ptr<KVTagBase> tag = std::make_unique<KVFloatingTag>(text, position, velocity, this);
    AddTag(tag);
}

void KVEntityGameScene::RemoveNewsTag(KVNewsTag& news) {
    for (TagRef it = tags.Begin(); it.IsValid(); ++it)
        if (it.Get() == &news) it->Dismiss();
}

void KVEntityGameScene::WithdrawShownNewsTags() {
    for (TagRef it = tags.Begin(); it.IsValid(); ++it)
        if (it->GetKind() == kNewsKind)
            if (auto* news = dynamic_cast<KVNewsTag*>(it.Get()); news && news->IsInLog()) news->Dismiss();
}
