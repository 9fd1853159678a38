#pragma once
// One row of the game's command registry: a command's name and, once its
// command is complete (class, reader and writer, Execute, the saved-game
// answer), the registration of its class. A row without a class holds its
// name's place in the table and is not registered, so a line naming it fails
// as an unknown command; completing the command turns its row live.
//
//   constexpr KVScriptCommandRow kRows[] = {KVPlaceholderRow(L"awardgold"),
//                                           KVLiveRow<KVScriptCommandAddPressurePlate>(L"addpressureplate")};

#include <span>
#include <string>
#include <string_view>

#include "rv3/script/RV3ScriptManager.h"

struct KVScriptCommandRow {
    using Registration = void (*)(RV3ScriptManager& scripts, const std::wstring& name);

    std::wstring_view name;
    Registration      registration = nullptr;  // null for a placeholder

    constexpr bool IsLive() const { return registration != nullptr; }
};

// Registers X under name with an empty handle: no command class has a default.
template <class X>
void KVRegisterScriptCommandClass(RV3ScriptManager& scripts, const std::wstring& name) {
    scripts.RegisterCommand<X>(name, RV3Serializer<X>());
}

template <class X>
constexpr KVScriptCommandRow KVLiveRow(std::wstring_view name) {
    return {name, &KVRegisterScriptCommandClass<X>};
}

constexpr KVScriptCommandRow KVPlaceholderRow(std::wstring_view name) { return {name, nullptr}; }

// Registers the live rows in table order. A name registered before raises the
// registration's error and ends the registration there; the rows before it
// stay registered.
void KVRegisterScriptCommandRows(RV3ScriptManager& scripts, std::span<const KVScriptCommandRow> rows);

// True when no two rows share a name and no row has one of the taken names:
// what the table's compile-time check and the tests' tables ask.
constexpr bool KVScriptCommandNamesFree(std::span<const KVScriptCommandRow> rows,
                                        std::span<const std::wstring_view> taken) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name.empty()) return false;
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].name == rows[j].name) return false;
        for (std::wstring_view name : taken)
            if (rows[i].name == name) return false;
    }
    return true;
}
