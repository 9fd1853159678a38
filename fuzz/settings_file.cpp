// A user's "Settings.xml", which the user may edit: read as the game reads it
// at start-up, which leaves no shadow or water pass on without its map; what
// was read must write a file that reads back to the same text. Then the settings are stored beside it the way the game stores them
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

// Reads the user's file into settings as the start-up reads it; false when
// the engine refuses it or it holds nothing. A value that does not read is
// refused naming its element: a bare conversion error leaving the reader is
// a finding.
bool ReadSettings(RV3App& app, KVSettings& settings) {
    try {
        return settings.ReadFile(app);
    } catch (const RV3Exception&) {
    }
    return false;
}

// A shadow or water pass turned on without a map to draw into stops the
// world at its start.
bool HasPassWithoutMap(const KVSettings& s) {
    const bool water = s.TerrainReflections || s.CityReflections || s.UnitReflections || s.GroundCoverReflections ||
                       s.TerrainRefractions || s.CityRefractions || s.UnitRefractions || s.GroundCoverRefractions;
    return (s.ShadowMap && s.ShadowMapSize == 0) || (water && s.WaterEffectsMapSize == 0);
}

}  // namespace

int FuzzSettingsFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    RV3App& app = session.App();
    const std::wstring path = app.GetFileManager()->GetUserDataFolder() + L"/Settings.xml";
    session.PutFile(ToUTF8(path), std::string(reinterpret_cast<const char*>(data), size));

    KVSettings read;
    if (ReadSettings(app, read)) {
        if (HasPassWithoutMap(read)) fuzz::Fail("the settings read turn on a pass without its map");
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
    if (!ReadSettings(app, stored)) fuzz::Fail("the settings written cannot be read");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSettingsFile(data, size); }
#endif
