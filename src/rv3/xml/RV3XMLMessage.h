#pragma once
// Messages of the engine-XML string table: the entry's text with each
// placeholder (a word between percent signs) replaced by its value, in the
// order given.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

using RV3XMLMacro = std::pair<const wchar_t*, std::wstring>;

// Entry `entry` of the table RV3X with the macros filled in.
std::wstring RV3XMLMessage(uint32_t entry, std::initializer_list<RV3XMLMacro> macros = {});
