#pragma once
// The fuzz targets: one function per reader, shared by the libFuzzer
// programs (each adds the libFuzzer entry point for its own target) and by
// the replay test that runs every committed corpus file through them.
//
// A target returns 0 for every input. Any other outcome (an exception from
// outside the engine's family, a broken round trip, a sanitizer report)
// aborts: that is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

class RV3XMLTree;

// The text reader, over memory and over a stream, which must agree.
int FuzzXMLTextReader(const uint8_t* data, std::size_t size);
// The Fast Infoset reader; what it reads must write and read back.
int FuzzFastInfosetReader(const uint8_t* data, std::size_t size);
// Load and LoadFile over the same bytes.
int FuzzXMLLoader(const uint8_t* data, std::size_t size);
// The program's command line split into its items.
int FuzzCommandLine(const uint8_t* data, std::size_t size);

// The launcher's updater.
// An update list read and checked, signed with the target's own key or as given.
int FuzzUpdateList(const uint8_t* data, std::size_t size);
// A server's reply taken by the HTTP client over the loopback in pieces.
int FuzzHttpReply(const uint8_t* data, std::size_t size);
// The verb pairs of a self-update's start-up, planned in a game folder of the target's own.
int FuzzLauncherArgs(const uint8_t* data, std::size_t size);

// The engine's loaders (their set-ups in FuzzEngine.h); only exceptions of
// the engine's family may leave them.
// An archive file: its directory, then every entry opened and read.
int FuzzArchive(const uint8_t* data, std::size_t size);
// A configuration text in the markup form, includes resolved in the entities archive.
int FuzzConfigMarkup(const uint8_t* data, std::size_t size);
// A configuration text in the legacy form, includes resolved in the entities archive.
int FuzzConfigLegacy(const uint8_t* data, std::size_t size);
// An entity file of the entities archive: every type it defines, and an entity of each.
int FuzzEntityFile(const uint8_t* data, std::size_t size);
// Window definitions: a window of each type laid out, animated through a few frames, its variables read and written.
int FuzzWindowFile(const uint8_t* data, std::size_t size);
// Scene definitions: a scene and a dialog of each type opened, thought, drawn, clicked, resized and filled.
int FuzzSceneFile(const uint8_t* data, std::size_t size);
// Mesh definitions: their types loaded and cached into the shared buffers, an entity of each.
int FuzzMeshFile(const uint8_t* data, std::size_t size);
// An image file (DDS, TGA, PNG) as texture, cube, volume and surface.
int FuzzImageFile(const uint8_t* data, std::size_t size);
// An AVI file played by the video texture.
int FuzzAVITexture(const uint8_t* data, std::size_t size);
// An Ogg Theora file played by the video texture, past its end.
int FuzzTheoraTexture(const uint8_t* data, std::size_t size);
// A binary map file read whole, written out and read back.
int FuzzMapReader(const uint8_t* data, std::size_t size);
// A saved game's header and its thumbnail.
int FuzzSavedGameHeader(const uint8_t* data, std::size_t size);
// Path data built into a chain and into a polygon.
int FuzzPathData(const uint8_t* data, std::size_t size);
// A language file loaded into a string table.
int FuzzStringTable(const uint8_t* data, std::size_t size);
// A shader file: its parameters and methods, and the passes of the method chosen.
int FuzzShaderFile(const uint8_t* data, std::size_t size);
// A user's "Settings.xml": read, written back, and kept from by the store that keeps its presets.
int FuzzSettingsFile(const uint8_t* data, std::size_t size);
// A "controls.xml": read as at start-up; every binding read writes back to itself.
int FuzzControlsFile(const uint8_t* data, std::size_t size);
// A cursor registry: read and mapped as at start-up; what was read writes back to itself.
int FuzzCursorRegistry(const uint8_t* data, std::size_t size);
// The hardware auto-detection rules in "autodetect.xml", on the null adapter.
int FuzzAutodetectRules(const uint8_t* data, std::size_t size);
// A wave file read by the sound manager, cached and played, and streamed.
int FuzzWaveFile(const uint8_t* data, std::size_t size);
// An Ogg Vorbis file converted into its wave copy, which must read back.
int FuzzOggCopy(const uint8_t* data, std::size_t size);
// A script file loaded, read as script text, run a few frames and written back.
int FuzzScriptFile(const uint8_t* data, std::size_t size);
// A saved game's "scriptmanager" element read, written, and read into a second manager.
int FuzzSavedScripts(const uint8_t* data, std::size_t size);
// A font registry read, its families sized and a few glyphs rasterised.
int FuzzFontRegistry(const uint8_t* data, std::size_t size);
// Rich-text markup laid out, measured, rendered and searched on a page.
int FuzzPageMarkup(const uint8_t* data, std::size_t size);
// A crash report as the report reader of kvcrash reads it.
int FuzzCrashReport(const uint8_t* data, std::size_t size);
// The settings file of groupplot as its reader reads it.
int FuzzGroupPlotInput(const uint8_t* data, std::size_t size);
// A commandable object's records: map bases, its saved part, a cargo pile definition (first byte picks).
int FuzzCmdObjectRecords(const uint8_t* data, std::size_t size);
// A saved game's camera and discovered regions, and rich-text links clicked (first byte picks).
int FuzzSessionRecords(const uint8_t* data, std::size_t size);
// A saved game loaded whole into a session on the fixture map; a refused file must leave the session as it was.
int FuzzSavedGame(const uint8_t* data, std::size_t size);
// The load and save pages' details of a saved game's header (saved_game_details.cpp).
int FuzzSavedGameDetails(const uint8_t* data, std::size_t size);
// A path search over a grid of regions of every kind, with and without forest detours.
int FuzzPathSearch(const uint8_t* data, std::size_t size);
// The game's data files (first byte picks the reader): entity files with the game's classes so far.
int FuzzGameData(const uint8_t* data, std::size_t size);
// A saved script of the game's commands read, written and read into a second script.
int FuzzGameScripts(const uint8_t* data, std::size_t size);
// A brigade command's saved form read into a game of three objects.
int FuzzCommandRead(const uint8_t* data, std::size_t size);
// A combat goal's saved form read into a goal of a small fight, read back, then 60 updates.
int FuzzCombatGoal(const uint8_t* data, std::size_t size);
// A camera path document handed to the camera controller, then 200 frames of its flight.
int FuzzCameraPath(const uint8_t* data, std::size_t size);
// A campaign list file read into the campaign chooser's tree of entries, and copied.
int FuzzCampaignList(const uint8_t* data, std::size_t size);
// The sound cache's shipped list and cache list (split at the first NUL byte) read by the Ogg step's Init.
int FuzzCacheIndex(const uint8_t* data, std::size_t size);
// The tutorial and loading tip lists (split at the first NUL byte) read by the tip manager's LoadTips.
int FuzzTipLists(const uint8_t* data, std::size_t size);
// A quest subtask element read by a family's field list, or a progress record by its kind's (the first byte chooses).
int FuzzQuestData(const uint8_t* data, std::size_t size);
// The sound designer's rolloff curves, sound-group cache, interface sounds and music (split at NUL bytes) read by its Init.
int FuzzSoundDefinitions(const uint8_t* data, std::size_t size);

namespace fuzz {

// Loads the string tables once (from tests/data/lang), so that error paths build their messages.
void LoadStrings();
// Reports a broken property and aborts.
[[noreturn]] void Fail(const char* what);
// The tree written as Fast Infoset.
std::string FastInfosetOf(const RV3XMLTree& tree);

}  // namespace fuzz
