/*
 * Loads tutorial and loading-screen tips from two list files and hands them out one at a time.
 * LoadTips fills m_tips with string table entries by topic number, and m_loadingTipKeys with keys
 * whose texts are looked up on request. ShowTip needs the loaded entry, posts it to the session
 * view and sets the topic's flag in m_shown, which the serializer saves. GetNextLoadingTip works
 * from the key list and a position held in the settings.
 */
#include "game/session/KVTipManager.h"

#include <memory>
#include <utility>

#include "game/app/settings/KVSettings.h"
#include "game/session/KVSessionView.h"
#include "game/present/KVExplicitNewsTag.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIScene.h"

template class RV3BoundSerializerBase<KVTipManager>;

// A key's place here is its topic number, the index into m_tips and m_shown. The key is also the
// element name in saved games, so after a rename existing saves read that topic as not shown.
const std::array<const char*, KVTipManager::kTopicCount> KVTipManager::TopicKeys = {
    "merginggenerals", "resupply", "unitdefeated", "outoffood", "outofmorale", "enemysurrendered",
    "outofgold", "outofrecruits", "building", "shrines", "mines", "forts",
    "skills", "groups", "migrants", "winter", "milkripe", "walls",
    "fires", "kestrionobjectives", "homeless", "charging", "flanking", "raiding",
};

namespace {

// The news of a tip: its portrait and mask cells, its background, what its
// primary command says, the body shown when the article has no paragraph.
constexpr uint32_t kTipPortraitCell = 51;
constexpr std::array<float, 4> kTipColour = {0.0f, 0.0f, 0.0f, 0.7f};
constexpr int32_t kTipCommandText = 4517;
constexpr uint32_t kNoParagraphText = 4518;

// The file parsed as a list with that root, or null when it is missing or
// is not such a list.
std::unique_ptr<RV3ConfigNode> ReadList(RV3App& app, const char* path, const char* rootName) {
    RV3FileManager* files = app.GetFileManager();
    if (!files) return nullptr;
    std::unique_ptr<RV3File> file = files->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!file) return nullptr;
    auto root = std::make_unique<RV3ConfigNode>(&app, std::string(), 0);
    const int parsed = root->ParseStream(file.get(), rootName, 0, path);
    file->Close();
    if (parsed != 1) return nullptr;
    root->Rewind();
    return root;
}

// The first value of the list's current "tip" as narrow text; false for a
// tip without one, which names no text and is passed over.
bool TipValue(RV3ConfigNode& list, const char* path, std::string& value) {
    RV3ConfigNode* tip = list.CurrentChild();
    if (!tip || tip->ValueCount() == 0 || list.Scan("%s", &value) != 1 || value.empty()) {
        plat::DebugOutput(std::string("A tip without a text key in ") + path + " is skipped.\n");
        return false;
    }
    return true;
}

}  // namespace

void RV3BoundSerializer<KVTipManager>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    m_value->VisitSavedFields(fields);
}

void RV3BoundSerializer<KVTipManager>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    m_value->VisitSavedFields(fields);
}

// Whether each topic's tip was shown, under the topic's key.
void KVTipManager::VisitSavedFields(KVSavedFields& fields) {
    for (std::size_t topic = 0; topic < kTopicCount; ++topic) {
        const std::wstring key = ToWide(TopicKeys[topic]);
        fields.Field(key.c_str(), m_shown[topic], false);
    }
}

// Meant to run once per manager: a second call would append the loading keys again. An exception
// from the tutorial list leaves the loading tips unread.
int KVTipManager::LoadTips() {
    if (!m_app) return 0;
    LoadTutorialTips();
    LoadLoadingTips();
    return 1;
}

void KVTipManager::LoadTutorialTips() {
    std::unique_ptr<RV3ConfigNode> list = ReadList(*m_app, kTutorialTipsFile, "tutorialtips");
    if (!list) return;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    while (list->FindChild("tip")) {
        // The topic is resolved before the text is checked, so an unknown id raises even for a tip
        // without a text. Of two tips for one topic, the later replaces the earlier.
        const int topic = TopicFromName(list->CurrentChild()->GetAttribute("id"));
        std::string key;
        if (!TipValue(*list, kTutorialTipsFile, key)) continue;
        m_tips[static_cast<std::size_t>(topic)] = texts.GetStringByName(key);
    }
}

void KVTipManager::LoadLoadingTips() {
    std::unique_ptr<RV3ConfigNode> list = ReadList(*m_app, kLoadingTipsFile, "loadingtips");
    if (!list) return;
    while (list->FindChild("tip")) {
        std::string key;
        // Only the key is kept, so a key without a game text raises in GetNextLoadingTip, not
        // here.
        if (TipValue(*list, kLoadingTipsFile, key)) m_loadingTipKeys.push_back(std::move(key));
    }
}

int KVTipManager::TopicFromName(const std::string& key) {
    for (std::size_t topic = 0; topic < kTopicCount; ++topic)
        if (key == TopicKeys[topic]) return static_cast<int>(topic);
    // Raises instead of returning a marker value, because LoadTutorialTips uses the result
    // directly as an array index.
    RV3_THROW(RV3Exception, "Unknown tip: " + key, "KVTipManager");
}

// The paragraph is cleared first, so it must not be the same string as the article. With the
// opening tag at 1 and the closing tag at 6, the cut takes 5 characters and the closing tag is
// added back.
bool KVTipManager::FirstParagraph(const std::wstring& article, std::wstring& paragraph) {
    paragraph.clear();
    const std::size_t open = article.find(L"<p>");
    if (open == std::wstring::npos) return false;
    const std::size_t close = article.find(L"</p>", open);
    if (close == std::wstring::npos) return false;
    paragraph = article.substr(open, close - open) + L"</p>";
    return true;
}

void KVTipManager::ShowTip(std::size_t topic, RV3EntityGUIScene* scene) {
    // The bounds check here raises for a topic of 24 or more, which also covers the unchecked
    // write to m_shown at the end.
    const RV3LanguageEntry* article = m_tips.at(topic);
    if (m_shown.at(topic) || !article || !scene) return;
    KVSessionView* view = KVSessionView::Of(scene);
    if (!view) return;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    std::wstring body;
    if (!FirstParagraph(article->text, body)) body = texts.GetString(kNoParagraphText)->text;
    // Raises for an article without a title, before anything is shown.
    const auto title = static_cast<int32_t>(texts.GetIndex(article->name + "::ARTICLETITLE"));
    std::unique_ptr<KVTagBase> news =
        std::make_unique<KVExplicitNewsTag>(kTipPortraitCell, kTipPortraitCell, title, kTipColour, kTipCommandText,
                                            title, std::move(body), L"pedia " + ToWide(article->name), std::wstring(),
                                            true, true, scene);
    view->AddNews(std::move(news));
    // Set last, so a topic whose title lookup raises stays unshown and can be tried again.
    m_shown[topic] = true;
}

const RV3LanguageEntry* KVTipManager::GetNextLoadingTip() {
    if (m_loadingTipKeys.empty()) return nullptr;
    KVSettings* settings = m_rules ? m_rules->GetSettings() : nullptr;
    const std::size_t next = settings ? settings->NextLoadingTip : 0;
    // With three keys, a stored 2 shows the third and stores 3; the next call finds 3 past the
    // end, shows the first and stores 1.
    const std::size_t shown = next < m_loadingTipKeys.size() ? next : 0;
    // The stored value may equal the list's size, as wrapping happens on reading. It is stored
    // before the text lookup, so a key that raises is passed over next time.
    if (settings) settings->NextLoadingTip = static_cast<uint32_t>(shown + 1);
    return GetLanguage(kLanguageKV).GetStringByName(m_loadingTipKeys[shown]);
}
