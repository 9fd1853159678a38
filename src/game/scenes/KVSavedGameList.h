#pragma once
// What the load and save pages share: the saved games of the saved-games
// folder ordered by the time of their last write, the list of them as page
// markup, and reading one saved game's header and the details it shows.

#include <set>
#include <string>

#include "rv3/files/RV3FileReference.h"

class RV3FileManager;
class RV3SavedGame;
class RV3XMLTree;

// Saved games oldest first; files written in the same second all stay, in listing order.
using SavedGamesByTime = std::multiset<RV3FileReference, RV3FileReference::TimeModifiedPredicate>;

// The extension every saved game's file ends in.
inline constexpr wchar_t kSavedGameExtension[] = L".KestrionSaveGame";

// Adds every saved game of the saved-games folder that any mounted file system lists.
// What saves killed mid-write left there (of any name) is removed first.
template <class Container>
void FindSavedGames(RV3FileManager& files, Container& into);

// The saved-games folder, once the temporary files that saves killed mid-write left there,
// whatever their name, are removed: they are hidden from every listing, so nothing else would
// ever take them away.
std::wstring SweptSavedGamesFolder(RV3FileManager& files);

// The file name without folder and extension.
std::wstring SavedGameStem(const std::wstring& path);
// The file of the saved game of that name in the saved-games folder.
std::wstring SavedGamePath(RV3FileManager& files, const std::wstring& name);

// Appends to root, newest first, one link per saved game ("a" with the
// attribute "filename" and the name as its text), a "br" between two.
void BuildSavedGameList(RV3XMLTree& root, RV3FileManager& files);

// Reads the header of the saved game of that name: false when the file is
// missing, unreadable or has no header. Raises RV3SavedGameException for a
// damaged header.
bool ReadSavedGameHeader(RV3FileManager& files, const std::wstring& name, RV3SavedGame& header);

// The details markup of a header: a nameless root holding the paragraph
// "name" (the save name as text) and the paragraph "level" (the level name
// as markup, one line per "\n"). The level name comes from a file that may
// have travelled between players, so its links lose their scripts.
RV3XMLTree BuildSavedGameDetails(const RV3SavedGame& header);

#include "rv3/files/RV3FileManager.h"

template <class Container>
void FindSavedGames(RV3FileManager& files, Container& into) {
    files.FindFiles(SweptSavedGamesFolder(files) + L"/*" + kSavedGameExtension, L"", false, into);
}
