/*
 * Converts button bindings to and from XML, and supplies the device, key and switch text helpers
 * that the axis bindings use as well. Names are tried first in each direction, with GUID text or a
 * decimal number as the fallback, so devices and keys without a name can still be stored. The
 * ordering and equality cover all four fields of a button and have to stay in step.
 */
#include "rv3/input/RV3InputButton.h"

#include <tuple>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3KeyNames.h"
#include "rv3/types/RV3ElementTrail.h"

// The header declares this instantiation extern, so one source file has to provide it.
template class RV3BoundSerializerBase<RV3InputButton>;

namespace {

constexpr RV3NamedGuid kStandardDevices[] = {
    {"keyboard", RV3KeyboardDeviceId},
    {"mouse", RV3MouseDeviceId},
    {"controller", RV3ControllerDeviceId},
};

}  // namespace

// Words must match exactly: "Keyboard" is not "keyboard" and goes on to be parsed as GUID text. So
// does the empty text left by a missing device element.
GUID GuidFromName(std::span<const RV3NamedGuid> names, const std::string& text) {
    for (const RV3NamedGuid& n : names)
        if (text == n.name) return n.id;
    GUID id{};
    StringToGuid(text, id);
    return id;
}

std::string GuidName(std::span<const RV3NamedGuid> names, const GUID& id) {
    for (const RV3NamedGuid& n : names)
        if (id == n.id) return n.name;
    std::string text;
    GuidToString(id, text);
    return text;
}

GUID InputDeviceFromText(const std::string& text) { return GuidFromName(kStandardDevices, text); }

std::string InputDeviceToText(const GUID& device) { return GuidName(kStandardDevices, device); }

// A result of 0 from VKeyFromName means the text is no key name, and only then is it read as a
// number. "VK_SPACE" and "32" thus give the same code. On failure code is left untouched.
bool VKeyCodeFromText(const std::string& text, uint32_t& code) {
    if (const int32_t named = VKeyFromName(text); named != 0) {
        code = static_cast<uint32_t>(named);
        return true;
    }
    try {
        code = LexicalCast<uint32_t>(text);
        return true;
    } catch (const std::bad_cast&) {
        return false;
    }
}

std::string VKeyCodeToText(uint32_t code) {
    std::string name = VKeyToName(code);
    return name.empty() ? std::to_string(code) : name;
}

void ReadSwitchElement(const std::wstring& name, const RV3XMLTree& tree, bool& value) {
    static constexpr std::pair<const wchar_t*, bool> kWords[] = {{L"1", true},  {L"true", true},   {L"on", true},
                                                                 {L"0", false}, {L"false", false}, {L"off", false}};
    std::wstring text;
    if (!MakeBoundSerializer(&text).ReadElementNotify(name, tree)) return;
    // Lowers only A to Z, independent of the locale, so "ON" becomes "on" and matches below.
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    for (const auto& [word, meaning] : kWords)
        if (text == word) {
            value = meaning;
            return;
        }
    RV3ElementTrail::Converting(tree, name, [] { throw rv3::BadLexicalCast(); });
}

// Works on a copy. As isDouble takes part in the ordering, the result is a different key from the
// original when the flag changes.
RV3InputButton RV3InputButton::WithDouble(bool twice) const {
    RV3InputButton b = *this;
    b.isDouble = twice;
    return b;
}

// isDouble comes last, so the single and double forms of one button are neighbours, single first.
// Two buttons are equal under operator== exactly when neither is less here; a new field has to go
// into both.
bool operator<(const RV3InputButton& a, const RV3InputButton& b) {
    if (a.code != b.code) return a.code < b.code;
    if (a.isVKey != b.isVKey) return a.isVKey < b.isVKey;
    if (!(a.device == b.device)) return GuidLess(a.device, b.device);
    return a.isDouble < b.isDouble;
}

bool operator==(const RV3InputButton& a, const RV3InputButton& b) {
    return a.code == b.code && a.isVKey == b.isVKey && a.device == b.device && a.isDouble == b.isDouble;
}

void RV3BoundSerializer<RV3InputButton>::WriteXML(RV3XMLTree& tree) {
    std::wstring device = ToWide(InputDeviceToText(m_value->device));
    MakeBoundSerializer(&device).WriteElementNotify(L"device", tree);
    // Only the value 1 selects the key form; any other is written as a button number, which reads
    // back with isVKey 0.
    if (m_value->isVKey == 1) {
        std::wstring vkey = ToWide(VKeyCodeToText(m_value->code));
        MakeBoundSerializer(&vkey).WriteElementNotify(L"vkey", tree);
    } else {
        MakeBoundSerializer(&m_value->code).WriteElementNotify(L"offset", tree);
    }
    MakeBoundSerializer(&m_value->isDouble, false).WriteElementNotify(L"double", tree);
}

void RV3BoundSerializer<RV3InputButton>::ReadXML(const RV3XMLTree& tree) {
    std::wstring device;
    MakeBoundSerializer(&device).ReadElementNotify(L"device", tree);
    m_value->device = InputDeviceFromText(ToUTF8(device));

    std::wstring vkey;
    MakeBoundSerializer(&vkey).ReadElementNotify(L"vkey", tree);
    // A non-empty vkey decides the form, and offset is then not read at all.
    if (!vkey.empty()) {
        // Set before the conversion, so if that raises, the button already has its new device and
        // isVKey.
        m_value->isVKey = 1;
        RV3ElementTrail::Converting(tree, L"vkey", [&] {
            if (!VKeyCodeFromText(ToUTF8(vkey), m_value->code))
                RV3_THROW(RV3Exception, L"Couldn't convert the following VKey while loading button binding: " + vkey,
                          "RV3InputButton.cpp");
        });
    } else {
        m_value->isVKey = 0;
        MakeBoundSerializer(&m_value->code).ReadElementNotify(L"offset", tree);
    }
    // Reset first, because an absent element would otherwise keep the flag of a button object
    // being read into again.
    m_value->isDouble = false;
    ReadSwitchElement(L"double", tree, m_value->isDouble);
}
