#pragma once
// Scripts and the script manager in the serializer family. A script's text
// form is its pending commands as script text (RV3ScriptReader.h); its type
// serializer carries the manager whose registry makes and names the commands,
// and whether the text comes from a saved game (then it is read one command
// per line and only commands that allow it are made).
//
// Saved games keep the manager as the element "scriptmanager":
//
//   <scriptmanager>
//     <script>delay 60&#10;!echo done&#10;</script>   one per running script, in run order
//     <shortcut key="00000000">echo hi</shortcut>      one per key bind, in key order
//   </scriptmanager>
//
// Reading refuses an element of more scripts than may run at once, leaving
// the running scripts as they were; otherwise it deletes every running script
// (their flagged commands get their last run), then starts one unnamed script
// per "script" element and replaces the key binds.

#include <string>

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

template <>
class RV3Serializer<RV3Script> : public RV3SerializerBase<RV3Script> {
public:
    explicit RV3Serializer(RV3ScriptManager* manager = nullptr, RV3CommandOrigin origin = RV3CommandOrigin::Program)
        : m_manager(manager), m_origin(origin) {}

    RV3ScriptManager* GetManager() const { return m_manager; }
    RV3CommandOrigin GetOrigin() const { return m_origin; }

private:
    RV3ScriptManager* m_manager;  // not owned
    RV3CommandOrigin  m_origin;
};

template <>
class RV3BoundSerializer<RV3Script> : public RV3BoundSerializerBase<RV3Script> {
public:
    using RV3BoundSerializerBase<RV3Script>::RV3BoundSerializerBase;

    // The pending commands as script text.
    void ToString(std::wstring& out) override;
    // Ties the (fresh) script to the manager, gives it a log without prefix
    // and appends the commands of text.
    void FromString(const RV3StringRef& text) override;
};

template <>
class RV3BoundSerializer<RV3ScriptManager> : public RV3BoundSerializerBase<RV3ScriptManager> {
public:
    using RV3BoundSerializerBase<RV3ScriptManager>::RV3BoundSerializerBase;

    // Appends one "script" element per running script, then one "shortcut" per key bind.
    void WriteXML(RV3XMLTree& tree) override;
    // Replaces the running scripts and the key binds by those of tree.
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<RV3Script>;
extern template class RV3BoundSerializerBase<RV3ScriptManager>;
