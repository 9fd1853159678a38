// A user's "Settings.xml", which the user may edit: read as the game reads it
// at start-up; what was read must write a file that reads back to the same
// text. Then the settings are stored beside it the way the game stores them
// at exit, keeping the file's graphics presets: whatever the file holds, that
// never fails, and the file it writes reads back.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "game/app/settings/KVSettings.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Reads the file at path into settings; false when the engine refuses it.
// A value that does not read is refused naming its element: a bare
// conversion error leaving the reader is a finding.
bool ReadSettings(const std::wstring& path, KVSettings& settings) {
    try {
        RV3XMLTree tree;
        tree.LoadFile(path);
        MakeBoundSerializer(&settings).ReadXML(tree);
        return true;
    } catch (const RV3Exception&) {
    }
    return false;
}

}  // namespace

int FuzzSettingsFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    RV3App& app = session.App();
    const std::wstring path = app.GetFileManager()->GetUserDataFolder() + L"/Settings.xml";
    session.PutFile(ToUTF8(path), std::string(reinterpret_cast<const char*>(data), size));

    KVSettings read;
    if (ReadSettings(path, read)) {
        const std::string text = read.FileText();
        KVSettings again;
        RV3XMLTree tree;
        tree.LoadTextFromMemory(text);
        MakeBoundSerializer(&again).ReadXML(tree);
        if (again.FileText() != text) fuzz::Fail("settings read do not write back to the same text");
    }

    KVSettings live;
    live.SaveKeepingGraphicsPresets(app);
    KVSettings stored;
    if (!ReadSettings(path, stored)) fuzz::Fail("the settings written cannot be read");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSettingsFile(data, size); }
#endif
