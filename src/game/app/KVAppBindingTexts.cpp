// The images the interface shows for the player's inputs. Every image is
// named "Binding" + the input's name, so the art for a key or a mouse
// gesture can change without touching code.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>

#include "game/app/KVApp.h"
#include "platform/input/DirectInput.h"
#include "rv3/input/RV3InputAxis.h"
#include "rv3/input/RV3InputButton.h"
#include "rv3/input/RV3InputManager.h"

namespace {

// The name goes into the markup unescaped, so it must hold no apostrophe. "KeyF5" refers to the
// image BindingKeyF5.
std::wstring BindingImage(const std::wstring& input) { return L"<img src='Binding" + input + L"'/>"; }

// A run of keys: `count` > 1 names them prefix + 1, prefix + 2, ... from `code` up.
struct KeyRun {
    // The whole name when count is 1, otherwise only the part before the number.
    const wchar_t* name;
    uint32_t       code;
    uint32_t       count;
};

// Codes are virtual key codes. "KeyF" stands here twice without a clash: the run from 112 gives
// KeyF1 to KeyF12, while code 70 with a count of 1 gives plain KeyF. The digits need two rows
// because 0 has code 48, below the run from 49 that gives Key1 to Key9.
constexpr KeyRun kKeyImages[] = {
    {L"KeySpace", 32, 1},        {L"KeyEscape", 27, 1},       {L"KeyF", 112, 12},
    {L"KeyPause", 19, 1},        {L"KeyCtrl", 17, 1},         {L"KeyTilde", 192, 1},
    {L"Key", 49, 9},             {L"Key0", 48, 1},            {L"KeyMinus", 189, 1},
    {L"KeyEquals", 187, 1},      {L"KeyQ", 81, 1},            {L"KeyShift", 16, 1},
    {L"KeyW", 87, 1},            {L"KeyE", 69, 1},            {L"KeyR", 82, 1},
    {L"KeyT", 84, 1},            {L"KeyY", 89, 1},            {L"KeyU", 85, 1},
    {L"KeyI", 73, 1},            {L"KeyO", 79, 1},            {L"KeyP", 80, 1},
    {L"KeyLeftBracket", 219, 1}, {L"KeyRightBracket", 221, 1}, {L"KeyBackSlash", 220, 1},
    {L"KeyA", 65, 1},            {L"KeyS", 83, 1},            {L"KeyAlt", 18, 1},
    {L"KeyD", 68, 1},            {L"KeyF", 70, 1},            {L"KeyG", 71, 1},
    {L"KeyH", 72, 1},            {L"KeyJ", 74, 1},            {L"KeyK", 75, 1},
    {L"KeyL", 76, 1},            {L"KeySemiColon", 186, 1},   {L"KeyApostrophe", 222, 1},
    {L"KeyZ", 90, 1},            {L"KeyX", 88, 1},            {L"KeyC", 67, 1},
    {L"KeyV", 86, 1},            {L"KeyB", 66, 1},            {L"KeyEnter", 13, 1},
    {L"KeyN", 78, 1},            {L"KeyM", 77, 1},            {L"KeyComma", 188, 1},
    {L"KeyPeriod", 190, 1},      {L"KeySlash", 191, 1},       {L"KeyIns", 45, 1},
    {L"KeyDel", 46, 1},          {L"KeyHome", 36, 1},         {L"KeyEnd", 35, 1},
    {L"KeyPgUp", 33, 1},         {L"KeyPgDn", 34, 1},         {L"KeyUp", 38, 1},
    {L"KeyLeft", 37, 1},         {L"KeyDown", 40, 1},         {L"KeyTab", 9, 1},
    {L"KeyRight", 39, 1},        {L"KeyNumPad", 97, 9},       {L"KeyBackspace", 8, 1},
};

// The position in this array is the button number sent to the input manager, from 0 for MouseLeft
// to 4 for MouseForward, so reordering the names would move the images to other buttons.
constexpr const wchar_t* kMouseButtonImages[] = {L"MouseLeft", L"MouseRight", L"MouseMiddle", L"MouseBack",
                                                 L"MouseForward"};

struct MouseAxisImage {
    const wchar_t* name;
    const GUID*    type;
    // The direction of travel along the axis: positive is right on X, but down on Y and on the
    // scroll axis.
    bool           positive;
};

const MouseAxisImage kMouseAxisImages[] = {
    {L"MouseScrollUp", &plat::GUID_ZAxis, false}, {L"MouseScrollDown", &plat::GUID_ZAxis, true},
    {L"MouseAxisUp", &plat::GUID_YAxis, false},   {L"MouseAxisRight", &plat::GUID_XAxis, true},
    {L"MouseAxisDown", &plat::GUID_YAxis, true},  {L"MouseAxisLeft", &plat::GUID_XAxis, false},
};

// Single axis images and axis sets both build their mouse axes here, so the two agree on the scale
// of 1 and the final 0.
RV3InputAxis MouseAxis(const GUID& type, bool positive) {
    return RV3InputAxis(RV3MouseDeviceId, type, positive, 1.0f, 0);
}

// Both directions of each mouse axis type.
std::set<RV3InputAxis> MouseAxesBothWays(std::initializer_list<const GUID*> types) {
    // Being a set, it doesn't depend on the order in which the types are listed.
    std::set<RV3InputAxis> axes;
    for (const GUID* type : types) {
        axes.insert(MouseAxis(*type, true));
        axes.insert(MouseAxis(*type, false));
    }
    return axes;
}

// The third value is 1 for keys, whereas the mouse buttons in GiveBindingTexts are built with 0.
RV3InputButton KeyButton(uint32_t code) { return RV3InputButton{RV3KeyboardDeviceId, code, 1, false}; }

}  // namespace

void KVApp::GiveBindingTexts() {
    RV3InputManager& input = GetInputManager();
    for (uint32_t number = 0; number < std::size(kMouseButtonImages); ++number)
        input.SetButtonImage(RV3InputButton{RV3MouseDeviceId, number, 0, false}, BindingImage(kMouseButtonImages[number]));
    for (const MouseAxisImage& axis : kMouseAxisImages)
        input.SetAxisImage(MouseAxis(*axis.type, axis.positive), BindingImage(axis.name));
    input.SetDoubleText(BindingImage(L"X2"));

    input.SetAxisSetImage(MouseAxesBothWays({&plat::GUID_XAxis, &plat::GUID_YAxis}), BindingImage(L"MouseXY"));
    input.SetAxisSetImage(MouseAxesBothWays({&plat::GUID_ZAxis}), BindingImage(L"MouseZ"));
    // The Z axis alone and the Z axis together with Rx are different sets, so both are entered
    // although they show the same image.
    input.SetAxisSetImage(MouseAxesBothWays({&plat::GUID_ZAxis, &plat::GUID_RxAxis}), BindingImage(L"MouseZ"));
    std::set<RV3InputAxis> wasd;
    // The codes are W, A, S and D as in kKeyImages. Each key is wrapped as an axis because an axis
    // set can't hold buttons.
    for (uint32_t code : {87u, 65u, 83u, 68u}) wasd.insert(RV3InputAxis(KeyButton(code), 1.0f, 0));
    input.SetAxisSetImage(wasd, BindingImage(L"WASD"));

    for (const KeyRun& run : kKeyImages) {
        for (uint32_t i = 0; i < run.count; ++i) {
            // Numbers start at 1 while i starts at 0: in the run from 112, i = 0 names code 112
            // KeyF1 and i = 11 names code 123 KeyF12.
            const std::wstring name = run.count == 1 ? std::wstring(run.name) : run.name + std::to_wstring(i + 1);
            input.SetButtonImage(KeyButton(run.code + i), BindingImage(name));
        }
    }
}
