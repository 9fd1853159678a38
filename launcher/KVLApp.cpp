/*
 * Brings up the engine services the launcher shares with the game, in a fixed sequence: the
 * strings record is filled before the file manager is built from it, and the manager is adopted
 * before the game folder is mounted through it. A file manager failure returns false, while an
 * expression manager failure throws.
 */
#include "KVLApp.h"

#include "game/KVLanguageModule.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

KVLApp::KVLApp(std::string gameFolder, FileManagerFactory makeFileManager)
    : m_gameFolder(std::move(gameFolder)), m_makeFileManager(std::move(makeFileManager)) {}

KVLApp::~KVLApp() = default;

bool KVLApp::Initialize() {
    // The game's record: the user's folder is named after it, and the
    // launcher edits the game's own "Settings.xml" there.
    RV3AppStrings& strings = GetStrings();
    strings.title = L"Kestrion";
    strings.company = L"Kestrion";
    strings.language = L"English";
    strings.product = L"Kestrion";

    std::unique_ptr<RV3FileManager> files =
        m_makeFileManager ? m_makeFileManager(&strings) : std::make_unique<RV3FileManager>(&strings);
    // A null result from the factory takes the same exit as an Initialize that does not return 1.
    // Nothing has been adopted yet, so the local pointer frees the manager.
    if (!files || files->Initialize() != 1) return false;
    AdoptFileManager(std::move(files));
    GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(m_gameFolder)), RV3MakeFourCC("DFLT"));

    LoadLanguages(m_gameFolder, KVGameLanguageModules());

    auto expressions = std::make_unique<RV3ExpressionManager>();
    // The manager stays locally owned until it has initialized, so a throw here destroys it
    // instead of leaving a half-made one adopted.
    if (!expressions->Initialize(this)) RV3_THROW(RV3Exception, std::string("Could not initialize expression manager."), "KVLApp");
    AdoptExpressionManager(std::move(expressions));
    return true;
}
