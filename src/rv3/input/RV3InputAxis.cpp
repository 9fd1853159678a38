/*
 * Builds, orders and stores axis bindings, keeping what drives the axis in one GUID field whatever
 * its kind: a real object-type GUID for AxisKindGuid, a plain number in Data1 for the rest. The
 * constructors, the comparison and the XML code therefore look at kind before they interpret
 * source. Reading takes device, sensitivity and direction first, lets ReadSource settle kind and
 * source together, then checks the axis id. Writing emits one source element chosen by kind, under
 * the names ReadSource looks for.
 */
#include "rv3/input/RV3InputAxis.h"

#include "platform/input/DirectInput.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/xml/RV3XMLTree.h"

// Provides the instantiation that the header's extern template declaration promises; without it,
// users of the base class would fail to link.
template class RV3BoundSerializerBase<RV3InputAxis>;

namespace {

// Used both ways: WriteXML turns a GUID into its word and ReadSource turns the word back. Changing
// a word makes controls files that hold the old one fall through to GUID parsing.
constexpr RV3NamedGuid kAxisTypeNames[] = {
    {"GUID_XAxis", plat::GUID_XAxis},   {"GUID_YAxis", plat::GUID_YAxis},   {"GUID_ZAxis", plat::GUID_ZAxis},
    {"GUID_RxAxis", plat::GUID_RxAxis}, {"GUID_RyAxis", plat::GUID_RyAxis}, {"GUID_RzAxis", plat::GUID_RzAxis},
    {"GUID_Slider", plat::GUID_Slider},
};

// The directions an "axisid" names (up, down, left, right), and the engine's text for any other.
constexpr uint32_t kFirstAxisId = 1;
constexpr uint32_t kLastAxisId = 4;
constexpr uint32_t kInvalidAxisIdText = 39;

// Data2 to Data4 stay zero, so number 5 is always the same GUID and SourceNumber gives back 5.
GUID NumberSource(uint32_t number) {
    GUID source{};
    source.Data1 = number;
    return source;
}

}  // namespace

RV3InputAxis::RV3InputAxis(const GUID& device, const GUID& type, bool positive, float sensitivity, uint32_t axisId)
    : device(device), source(type), positive(positive), sensitivity(sensitivity), kind(AxisKindGuid), axisId(axisId) {}

// positive keeps its default of true, and the button's isDouble is not carried over. Any isVKey
// other than 1 counts as a button number.
RV3InputAxis::RV3InputAxis(const RV3InputButton& button, float sensitivity, uint32_t axisId)
    : device(button.device),
      source(NumberSource(button.code)),
      sensitivity(sensitivity),
      kind(button.isVKey == 1 ? AxisKindButtonVKey : AxisKindButtonOffset),
      axisId(axisId) {}

// Sensitivity stays 1 and axisId 0. The kind is stored unchecked, so AxisKindGuid must not be
// passed: the number would then be taken for a type GUID.
RV3InputAxis RV3InputAxis::Numbered(const GUID& device, int32_t kind, uint32_t number, bool positive) {
    RV3InputAxis axis;
    axis.device = device;
    axis.kind = kind;
    axis.source = NumberSource(number);
    axis.positive = positive;
    return axis;
}

// Kind is compared before source, so both sources have the same meaning when they are compared.
// Negative directions sort first: offset 4 negative comes before offset 0 positive.
bool operator<(const RV3InputAxis& a, const RV3InputAxis& b) {
    if (a.positive != b.positive) return a.positive < b.positive;
    if (a.kind != b.kind) return a.kind < b.kind;
    if (!(a.device == b.device)) return GuidLess(a.device, b.device);
    if (a.kind == AxisKindGuid) return GuidLess(a.source, b.source);
    return a.SourceNumber() < b.SourceNumber();
}

// Equality comes from the ordering, so two bindings that differ only in sensitivity or axisId are
// the same axis here.
bool SameAxis(const RV3InputAxis& a, const RV3InputAxis& b) { return !(a < b) && !(b < a); }

void RV3BoundSerializer<RV3InputAxis>::WriteXML(RV3XMLTree& tree) {
    RV3InputAxis& axis = *m_value;
    std::wstring device = ToWide(InputDeviceToText(axis.device));
    MakeBoundSerializer(&device).WriteElementNotify(L"device", tree);
    MakeBoundSerializer(&axis.sensitivity, 1.0f).WriteElementNotify(L"sensitivity", tree);
    MakeBoundSerializer(&axis.positive, true).WriteElementNotify(L"positive", tree);
    // Signed to match ReadSource, which takes a number of 0 or more as given and a negative one as
    // missing.
    int32_t number = static_cast<int32_t>(axis.SourceNumber());
    switch (axis.kind) {
    case AxisKindGuid: {
        std::wstring type = ToWide(GuidName(kAxisTypeNames, axis.source));
        MakeBoundSerializer(&type).WriteElementNotify(L"guid", tree);
        break;
    }
    case AxisKindButtonVKey: {
        std::wstring vkey = ToWide(VKeyCodeToText(axis.SourceNumber()));
        MakeBoundSerializer(&vkey).WriteElementNotify(L"buttonvkey", tree);
        break;
    }
    case AxisKindButtonOffset: MakeBoundSerializer(&number).WriteElementNotify(L"buttonoffset", tree); break;
    default: MakeBoundSerializer(&number).WriteElementNotify(L"offset", tree); break;
    }
    MakeBoundSerializer(&axis.axisId, 0u).WriteElementNotify(L"axisid", tree);
}

void RV3BoundSerializer<RV3InputAxis>::ReadXML(const RV3XMLTree& tree) {
    RV3InputAxis& axis = *m_value;
    std::wstring device;
    MakeBoundSerializer(&device).ReadElementNotify(L"device", tree);
    axis.device = InputDeviceFromText(ToUTF8(device));
    MakeBoundSerializer(&axis.sensitivity, 1.0f).ReadElementNotify(L"sensitivity", tree);
    // Set beforehand because ReadSwitchElement leaves the value alone when the element is absent.
    axis.positive = true;
    ReadSwitchElement(L"positive", tree, axis.positive);
    ReadSource(tree);
    MakeBoundSerializer(&axis.axisId, 0u).ReadElementNotify(L"axisid", tree);
    // The default 0 lies outside 1 to 4 but is fine when the element is missing. Only a written id
    // is checked, so an explicit 0 is refused just like 5.
    if (!tree.FindChild(L"axisid", false)) return;
    // The callbacks that read the id take the four directions only and raise
    // for any other from inside the input dispatch: a file is refused instead.
    RV3ElementTrail::Converting(tree, L"axisid", [&] {
        if (axis.axisId >= kFirstAxisId && axis.axisId <= kLastAxisId) return;
        std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kInvalidAxisIdText));
        ReplaceAll(message, L"%NUM%", std::to_wstring(axis.axisId));
        RV3_THROW(RV3Exception, message, "RV3InputAxis.cpp");
    });
}

// Tries offset, guid, buttonvkey and buttonoffset in that order and stops at the first that
// applies. With both offset 2 and a guid given, the result is kind 0 with number 2. If none
// applies, kind and source keep their earlier values.
void RV3BoundSerializer<RV3InputAxis>::ReadSource(const RV3XMLTree& tree) {
    RV3InputAxis& axis = *m_value;
    // Starts at -1 to mean "not given", since 0 is a real offset. It is still negative when
    // buttonoffset reuses it below, because any other value has returned by then.
    int32_t number = -1;
    MakeBoundSerializer(&number).ReadElementNotify(L"offset", tree);
    if (number >= 0) {
        axis.kind = AxisKindOffset;
        axis.source = NumberSource(static_cast<uint32_t>(number));
        return;
    }
    std::wstring text;
    MakeBoundSerializer(&text).ReadElementNotify(L"guid", tree);
    if (!text.empty()) {
        axis.kind = AxisKindGuid;
        axis.source = GuidFromName(kAxisTypeNames, ToUTF8(text));
        return;
    }
    MakeBoundSerializer(&text).ReadElementNotify(L"buttonvkey", tree);
    if (!text.empty()) {
        uint32_t code = 0;
        // Converted into a local first, so an exception leaves the axis's kind and source as they
        // were.
        RV3ElementTrail::Converting(tree, L"buttonvkey", [&] {
            if (!VKeyCodeFromText(ToUTF8(text), code))
                RV3_THROW(RV3Exception, L"Couldn't convert the following VKey when loading an axis binding: " + text,
                          "RV3InputAxis.cpp");
        });
        axis.kind = AxisKindButtonVKey;
        axis.source = NumberSource(code);
        return;
    }
    MakeBoundSerializer(&number).ReadElementNotify(L"buttonoffset", tree);
    if (number >= 0) {
        axis.kind = AxisKindButtonOffset;
        axis.source = NumberSource(static_cast<uint32_t>(number));
    }
}
