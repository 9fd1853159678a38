// Display texts of bindings: what a button, an axis or a named binding is
// called on the player's devices, as page markup, and the filling of
// "key-placeholder" elements with those texts.
//
// Device and object names come from drivers and hardware; they are escaped
// before they go into the markup, so a name such as "Pad <1> & Co" shows as
// written instead of breaking the parse or adding elements. Images and the
// string table's templates are markup on purpose and stay as they are.

#include <memory>
#include <tuple>
#include <vector>

#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/input/RV3KeyNames.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

enum BindingTextEntry : uint32_t {
    kAxisFormat = 17,
    kAxisJoiner = 18,
    kAxisNegative = 19,
    kAxisPositive = 20,
    kAxisUnknown = 21,
    kBindingFormat = 22,
    kBindingHold = 23,
    kBindingJoiner = 24,
    kBindingUnbound = 25,
    kBodyJoiner = 26,
    kButtonDouble = 27,
    kButtonFormat = 28,
    kButtonJoiner = 33,
    kButtonUnknown = 34,
    kDeviceController = 36,
    kDeviceKeyboard = 37,
    kDeviceMouse = 38,
};

// The direction texts of a hat, by direction number: up, right, down, left.
constexpr uint32_t kHatDirectionText[] = {32, 31, 29, 30};

std::wstring EngineText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index)); }

std::wstring EscapeMarkupText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Replaces each macro of `macros` in order by its value.
std::wstring FillTemplate(uint32_t entry, std::initializer_list<std::pair<const wchar_t*, const std::wstring*>> macros) {
    std::wstring text = EngineText(entry);
    for (const auto& [macro, value] : macros) ReplaceAll(text, macro, *value);
    return text;
}

// Appends to parent a new unnamed element holding markup's nodes.
void AppendParsed(RV3XMLTree& parent, const std::wstring& markup) {
    auto element = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*element, markup);
    parent.AddChild(element.release());
}

}  // namespace

bool RV3InputManager::ButtonImageLess::operator()(const RV3InputButton& a, const RV3InputButton& b) const {
    if (a.code != b.code) return a.code < b.code;
    if (a.isVKey != b.isVKey) return a.isVKey < b.isVKey;
    return GuidLess(a.device, b.device);
}

void RV3InputManager::SetButtonImage(const RV3InputButton& button, const std::wstring& text) {
    m_buttonImages[button] = text;
}

void RV3InputManager::SetAxisImage(const RV3InputAxis& axis, const std::wstring& text) {
    m_axisImages.insert_or_assign(axis, text);
}

void RV3InputManager::SetAxisSetImage(const std::set<RV3InputAxis>& axes, const std::wstring& text) {
    m_axisSetImages.insert_or_assign(axes, text);
}

void RV3InputManager::SetDoubleText(const std::wstring& text) { m_doubleText = text; }

const RV3InputManager::Device* RV3InputManager::ResolveDevice(const GUID& device, std::wstring& deviceText) const {
    const std::tuple<const GUID&, DeviceMap::iterator, uint32_t> standard[] = {
        {m_keyboardId, m_keyboard, kDeviceKeyboard},
        {m_mouseId, m_mouse, kDeviceMouse},
        {m_controllerId, m_controller, kDeviceController},
    };
    deviceText.clear();
    for (const auto& [id, designated, text] : standard) {
        if (!(device == id)) continue;
        if (designated == m_devices.end()) return nullptr;
        deviceText = EngineText(text);
        return &designated->second;
    }
    const auto it = m_devices.find(device);
    if (it == m_devices.end()) return nullptr;
    deviceText = EscapeMarkupText(it->second.name);
    return &it->second;
}

// Objects are axes, hats, then buttons, one name each; hat directions are
// numbered after the buttons rounded up to a multiple of four, and name the
// device's first hat.
std::wstring RV3InputManager::DeviceButtonText(const Device& record, const RV3InputButton& button,
                                               std::wstring& hatText) const {
    if (button.isVKey == 1) return ToWide(VKeyToName(button.code));
    if (button.isVKey != 0) return {};
    const uint32_t buttonCount = static_cast<uint32_t>(record.objectNames.size()) - record.buttonStart / 4;
    if (button.code < buttonCount)
        return EscapeMarkupText(record.objectNames[GetObjectIndex(record.buttonStart, record.buttonStart + button.code)]);
    const uint32_t firstDirection = record.dataSize - record.buttonStart;
    const bool hasHat = record.buttonStart > record.axisEnd;
    if (button.code < firstDirection || button.code - firstDirection >= 4 || !hasHat) return {};
    hatText = EngineText(kHatDirectionText[button.code - firstDirection]);
    return EscapeMarkupText(record.objectNames[record.axisEnd / 4]);
}

std::wstring RV3InputManager::FormatButtonText(const RV3InputButton& button) const {
    std::wstring deviceText;
    std::wstring buttonText;
    std::wstring hatText;
    if (const auto image = m_buttonImages.find(button); image != m_buttonImages.end()) {
        buttonText = image->second;
    } else {
        const Device* record = ResolveDevice(button.device, deviceText);
        if (record && record->device) buttonText = DeviceButtonText(*record, button, hatText);
        if (buttonText.empty()) buttonText = EngineText(kButtonUnknown);
    }
    std::wstring doubleText;
    if (button.isDouble) doubleText = m_doubleText.empty() ? EngineText(kButtonDouble) : m_doubleText;
    return FillTemplate(kButtonFormat, {{L"%DEVICE%", &deviceText},
                                        {L"%BUTTON%", &buttonText},
                                        {L"%HATDIRECTION%", &hatText},
                                        {L"%DOUBLE%", &doubleText}});
}

std::wstring RV3InputManager::DeviceAxisText(const Device& record, const RV3InputAxis& axis) const {
    if (axis.kind == AxisKindOffset) {
        const uint32_t index = GetObjectIndex(record.buttonStart, axis.SourceNumber());
        if (index < record.objectFormats.size() && record.objectFormats[index].dwOfs == axis.SourceNumber())
            return EscapeMarkupText(record.objectNames[index]);
        return {};
    }
    for (size_t i = 0; i < record.objectFormats.size(); ++i)
        if (record.objectFormats[i].pguid && *record.objectFormats[i].pguid == axis.source)
            return EscapeMarkupText(record.objectNames[i]);
    return {};
}

std::wstring RV3InputManager::FormatAxisText(const RV3InputAxis& axis) const {
    if (const auto image = m_axisImages.find(axis); image != m_axisImages.end()) return image->second;
    if (axis.kind == AxisKindButtonVKey || axis.kind == AxisKindButtonOffset)
        return FormatButtonText({axis.device, axis.SourceNumber(), axis.kind == AxisKindButtonVKey ? 1 : 0, false});
    std::wstring deviceText;
    const Device* record = ResolveDevice(axis.device, deviceText);
    const std::wstring signText = EngineText(axis.positive ? kAxisPositive : kAxisNegative);
    std::wstring axisText;
    if (record && record->device) axisText = DeviceAxisText(*record, axis);
    if (axisText.empty()) axisText = EngineText(kAxisUnknown);
    return FillTemplate(kAxisFormat, {{L"%DEVICE%", &deviceText}, {L"%AXIS%", &axisText}, {L"%SIGN%", &signText}});
}

std::wstring RV3InputManager::FormatBindingText(const std::wstring& name, uint32_t index, bool noAxes) const {
    auto it = m_bindings.lower_bound(name);
    for (uint32_t i = 0; i < index && it != m_bindings.end() && it->first == name; ++i) ++it;
    if (it == m_bindings.end() || it->first != name) return EngineText(kBindingUnbound);
    const RV3InputCallbackBinding& binding = it->second;

    std::wstring buttons;
    for (const RV3InputButton& button : binding.buttons) {
        if (!buttons.empty()) buttons += EngineText(kButtonJoiner);
        buttons += FormatButtonText(button);
    }
    std::wstring axes;
    if (!noAxes) {
        if (const auto image = m_axisSetImages.find(binding.axes); image != m_axisSetImages.end()) {
            axes = image->second;
        } else {
            for (const RV3InputAxis& axis : binding.axes) {
                if (!axes.empty()) axes += EngineText(kAxisJoiner);
                axes += FormatAxisText(axis);
            }
        }
    }
    const std::wstring body =
        !buttons.empty() && !axes.empty() ? buttons + EngineText(kBodyJoiner) + axes : buttons + axes;
    const std::wstring hold = static_cast<int32_t>(binding.sustain) > 0 ? EngineText(kBindingHold) : std::wstring();
    return FillTemplate(kBindingFormat, {{L"%BODY%", &body}, {L"%HOLD%", &hold}});
}

// The placeholders are found first and filled after: markup put into one is
// never searched again, so a text naming a placeholder cannot fill itself
// for ever.
void RV3InputManager::FillKeyPlaceholders(RV3XMLElement& element) const {
    std::vector<RV3XMLTree*> placeholders;
    for (RV3XMLElement::TreeWalker walk(element); !walk.IsDone(); walk.Next()) {
        RV3XMLTree* tree = walk.Current()->AsTree();
        if (tree && walk.IsEntering() && tree->GetName() == L"key-placeholder" && tree->FindAttribute(L"binding"))
            placeholders.push_back(tree);
    }
    for (RV3XMLTree* placeholder : placeholders) FillKeyPlaceholder(*placeholder);
}

void RV3InputManager::FillKeyPlaceholder(RV3XMLTree& placeholder) const {
    const std::wstring name(*placeholder.FindAttribute(L"binding")->GetString());
    const RV3XMLDataAny* indexValue = placeholder.FindAttribute(L"index");
    const RV3XMLDataAny* noAxesValue = placeholder.FindAttribute(L"noaxes");
    const bool all = indexValue && *indexValue->GetString() == L"all";
    const uint32_t index = indexValue && !all ? static_cast<uint32_t>(indexValue->GetInt()) : 0;
    const bool noAxes = noAxesValue ? noAxesValue->GetBool() : false;
    if (!all) {
        RV3XMLElement::Parse(placeholder, FormatBindingText(name, index, noAxes));
        return;
    }
    const auto count = static_cast<uint32_t>(m_bindings.count(name));
    if (count == 0) RV3XMLElement::Parse(placeholder, EngineText(kBindingUnbound));
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) AppendParsed(placeholder, EngineText(kBindingJoiner));
        AppendParsed(placeholder, FormatBindingText(name, i, noAxes));
    }
}
