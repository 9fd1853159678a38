#include "game/session/ScenarioLoadItem.h"

#include <ios>
#include <istream>
#include <sstream>
#include <utility>

#include "rv3/app/RV3App.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVScenarioIncludes.h"
#include "game/session/KVGameText.h"
#include "game/session/KVScenarioCheck.h"
#include "platform/Clock.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ElementTrail.h"

namespace {

// Game texts of the stage titles.
constexpr uint32_t kTextReading = 5402;
constexpr uint32_t kTextPlacing = 5393;
constexpr uint32_t kTextFinishing = 5375;


// The file's name without its folders, for the load-time rows.
std::string BareName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return ToUTF8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The message of a failed stage: the path's blanks become no-break spaces
// so that the message breaks its lines elsewhere.
std::wstring LoadErrorText(const char* textName, const std::wstring& path, const std::wstring& error) {
    std::wstring file = path;
    for (wchar_t& c : file)
        if (c == L'\t' || c == L'\n' || c == L'\r' || c == L' ') c = 0x00A0;
    std::wstring text = KVGameText(textName);
    ReplaceAll(text, L"%FILE%", file);
    ReplaceAll(text, L"%ERROR%", error);
    return text;
}

// The whole file; the header reader needs a stream that can seek.
std::string ReadWholeFile(const std::wstring& path) {
    std::unique_ptr<std::streambuf> file = plat::fs::Current().OpenRead(ToUTF8(path));
    if (!file) RV3_THROW(RV3Exception, L"Could not open file '" + path + L"'.", "KVLoadingScene");
    std::ostringstream bytes;
    bytes << file.get();
    return std::move(bytes).str();
}

}  // namespace

ScenarioLoadItem::ScenarioLoadItem(RV3App* app, std::wstring fileName, KVGame* game)
    : LoadItem(app), m_fileName(std::move(fileName)), m_game(game) {}

KVGame* ScenarioLoadItem::Game() const {
    if (m_game) return m_game;
    KVGame* game = SessionGame();
    if (!game) RV3_THROW(RV3Exception, std::string("There is no game to read the scenario into."), "KVLoadingScene");
    return game;
}

std::wstring ScenarioLoadItem::GetStatusText() {
    switch (m_stage) {
    case 0: return KVGameText(kTextReading);
    case 1: return std::wstring();
    case 2: return KVGameText(kTextPlacing);
    default: return KVGameText(kTextFinishing);
    }
}

int ScenarioLoadItem::Step(float* progress) {
    switch (m_stage) {
    case 0: Parse(); break;
    case 1: Clear(); break;
    case 2: Read(); break;
    default: break;
    }
    ++m_stage;
    if (progress) *progress = static_cast<float>(m_stage) * 0.25f;
    return 1;
}

// A damaged binary body ends the stream early: that is a damaged file too,
// not an error outside the engine's family.
void ScenarioLoadItem::Parse() {
    try {
        std::istringstream in(ReadWholeFile(m_fileName));
        RV3SavedGame header;
        header.ReadHeader(in);
        const uint32_t start = plat::MsecNow();
        m_tree.Load(in);
        if (m_tree.GetName().empty())
            RV3_THROW(RV3Exception, KVGameText("ScenarioFileEmpty"), "KVLoadingScene");
        CheckDocument();
        WriteLoadTimeRow("ScenarioParse/" + BareName(m_fileName), start, plat::MsecNow());
    } catch (const RV3Exception& error) {
        RV3_THROW(KVScenarioLoadRecoverableException, LoadErrorText("ScenarioLoadError", m_fileName, ToWide(error.what())),
                  "KVLoadingScene");
    } catch (const std::ios_base::failure& error) {
        RV3_THROW(KVScenarioLoadRecoverableException, LoadErrorText("ScenarioLoadError", m_fileName, ToWide(error.what())),
                  "KVLoadingScene");
    } catch (const rv3::BadLexicalCast& error) {
        RV3_THROW(KVScenarioLoadRecoverableException, LoadErrorText("ScenarioLoadError", m_fileName, ToWide(error.what())),
                  "KVLoadingScene");
    }
}

// Before the session is cleared: a document refused here leaves it whole.
void ScenarioLoadItem::CheckDocument() {
    KVGame* game = Game();
    KVScenarioIncludes includes(game->GetApp() ? game->GetApp()->GetFileManager() : nullptr, m_fileName);
    // A value that does not read is named with its element and the value, as the file's other
    // refusals name what they refuse.
    RV3ElementTrail::Read([&] { KVScenarioCheck(*game, includes).Check(m_tree); });
}

void ScenarioLoadItem::Clear() {
    try {
        Game()->ClearWorld(true);
    } catch (const RV3Exception& error) {
        Abandon();
        RV3_THROW(RV3Exception, LoadErrorText("ScenarioLoadUnrecoverableError", m_fileName, ToWide(error.what())),
                  "KVLoadingScene");
    }
}

// A document that fails while it is applied leaves a half session, which an
// autosave would write over a good slot: back to the map, and no saving
// until a load succeeds. The error being reported is the one that matters,
// so a second failure of the clearing is not raised over it.
void ScenarioLoadItem::Abandon() {
    KVGame* game = m_game ? m_game : SessionGame();
    if (!game) return;
    game->SetUnsaveable(true);
    try {
        game->ClearWorld(true);
    } catch (const RV3Exception&) {
    }
}

void ScenarioLoadItem::Read() {
    try {
        KVGame* game = Game();
        const uint32_t start = plat::MsecNow();
        KVScenarioIncludes includes(game->GetApp() ? game->GetApp()->GetFileManager() : nullptr, m_fileName);
        RV3ElementTrail::Read([&] { MakeScenarioSerializer(*game, &includes).ReadXML(m_tree); });
        game->SetScenarioFile(m_fileName);
        game->SetUnsaveable(false);
        WriteLoadTimeRow("ScenarioLoad/" + BareName(m_fileName), start, plat::MsecNow());
    } catch (const RV3Exception& error) {
        Abandon();
        RV3_THROW(RV3Exception, LoadErrorText("ScenarioLoadUnrecoverableError", m_fileName, ToWide(error.what())),
                  "KVLoadingScene");
    } catch (const rv3::BadLexicalCast& error) {
        // A value that is no number of its kind ("'0.5" for a zoom) is a
        // damaged document like any other, not an error outside the family.
        Abandon();
        RV3_THROW(RV3Exception, LoadErrorText("ScenarioLoadUnrecoverableError", m_fileName, ToWide(error.what())),
                  "KVLoadingScene");
    }
}
