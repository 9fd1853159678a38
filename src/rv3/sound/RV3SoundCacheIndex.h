#pragma once
// The lists of the sound cache: which Ogg files the game ships and which of
// them have wave copies, one "stamp<TAB>path" line each (the stamp a decimal
// signed 64-bit number, the path UTF-8, relative to the program's folder).
// Equal stamps mean the copy is current; the shipped list's stamps are a
// hash of each file's bytes (SoundCacheStamp), written by "rv3-sound index".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RV3SoundCacheEntry {
    int64_t     stamp = 0;
    std::string path;  // UTF-8, '/' between folders
};

// Splits a line at its first tab into stamp and path; false for a line
// without a tab. A carriage return ending the line is dropped. Raises
// RV3Exception "Bad lexical cast." when the text before the tab is not a
// whole signed 64-bit decimal number.
bool ParseSoundCacheLine(std::string_view line, int64_t& stamp, std::string& path);
// The line of an entry, ending in a line feed.
std::string FormatSoundCacheLine(int64_t stamp, std::string_view path);
// The stamp of a file's bytes: its 64-bit FNV-1a hash with the sign bit
// cleared, so that it is never negative.
int64_t SoundCacheStamp(std::string_view bytes);
// Every ".ogg" file (extension in any case) below the folder, subfolders
// included, with its stamp and its path relative to the folder, in path
// order. Raises RV3Exception naming the folder or file that cannot be read.
std::vector<RV3SoundCacheEntry> ListOggStamps(const std::string& folder);
