#pragma once
// A data folder read as the game reads it, for the tools that print its types.

#include <filesystem>
#include <string>

#include "BrigadeTypeReader.h"
#include "ToolFiles.h"

namespace brigadereader {

// Loads a data folder as the game does: every entity file but the globals table, then the first
// globals table found (the folder's own, or the one in resources/data), whose text goes to the
// brigades' constant blocks and then to readGlobals. The loaders' errors pass to the caller.
template <class ReadGlobals>
void LoadDataFolder(ReadingSession& session, const std::filesystem::path& data, ReadGlobals&& readGlobals) {
    for (const std::filesystem::path& file : toolsupport::EntityFilesUnder(data))
        if (file.filename() != "globals.xnt") LoadEntityText(session.entities, &session.app, toolsupport::ReadFileText(file));
    for (const std::filesystem::path& globals : {data / "globals.xnt", data / "resources" / "data" / "globals.xnt"})
        if (std::filesystem::is_regular_file(globals)) {
            const std::string text = toolsupport::ReadFileText(globals);
            LoadGlobalsText(session.entities, &session.app, text);
            readGlobals(text);
            return;
        }
}

}  // namespace brigadereader
