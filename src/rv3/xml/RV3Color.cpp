#include "rv3/xml/RV3Color.h"

#include <cmath>
#include <limits>

namespace {

// Where each component's digits stand in a colour text of a given length, and
// how many digits each has; a component missing from a form keeps its start value.
struct ColorForm {
    std::size_t length;
    std::size_t digits;
    std::size_t componentCount;
    std::size_t positions[4];
};

constexpr ColorForm kForms[] = {
    {4, 1, 3, {1, 2, 3, 0}},
    {5, 1, 4, {1, 2, 3, 4}},
    {7, 2, 3, {1, 3, 5, 0}},
    {9, 2, 4, {1, 3, 5, 7}},
};

template <class Char>
int HexDigitValue(Char c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Reads up to `digits` hexadecimal digits, stopping at the first other
// character; a component with no leading digit counts as 0.
template <class Char>
int ReadComponent(const std::basic_string<Char>& text, std::size_t position, std::size_t digits) {
    int value = 0;
    for (std::size_t i = position; i < position + digits; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

template <class Char>
void ParseColor(const std::basic_string<Char>& text, RV3Color& color) {
    if (text.empty() || (text[0] != '#' && text[0] != 'x')) {
        color = RV3Color(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    int components[4] = {0, 0, 0, 255};
    for (const ColorForm& form : kForms) {
        if (form.length != text.size()) continue;
        for (std::size_t c = 0; c < form.componentCount; ++c) {
            const int value = ReadComponent(text, form.positions[c], form.digits);
            components[c] = form.digits == 1 ? value * 17 : value;
        }
    }
    auto channel = [](int component) { return static_cast<float>((component & 0xFF) / 255.0); };
    color = RV3Color(channel(components[0]), channel(components[1]), channel(components[2]), channel(components[3]));
}

// Truncates toward zero like the original integer conversion; values no
// integer can hold saturate instead of being undefined.
int32_t ChannelToInt(float channel) {
    const double scaled = channel * 255.0;
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

using PackFunction = uint32_t (*)(uint32_t r, uint32_t g, uint32_t b, uint32_t a);

struct PixelPacking {
    uint32_t format;
    PackFunction pack;
};

// Eight-bit channels are combined unmasked: a channel above 1.0 spills into
// its neighbour, as textures filled by the original did.
constexpr PixelPacking kPackings[] = {
    {20, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) { return r << 16 | g << 8 | b; }},            // R8G8B8
    {21, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }},  // A8R8G8B8
    {22, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) { return r << 16 | g << 8 | b; }},            // X8R8G8B8
    {23, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) {                                              // R5G6B5
         return (r & 0xF8) << 8 | (g & 0xFC) << 3 | ((b >> 3) & 0x1F);
     }},
    {24, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) {  // X1R5G5B5
         return (r & 0xF8) << 7 | (g & 0xF8) << 2 | ((b >> 3) & 0x1F);
     }},
    {25, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {  // A1R5G5B5
         return (r & 0xF8) << 7 | (g & 0xF8) << 2 | ((b >> 3) & 0x1F) | (a != 0 ? 0x8000u : 0u);
     }},
};

}  // namespace

RV3Color::RV3Color(float red_, float green_, float blue_, float alpha_)
    : red(red_), green(green_), blue(blue_), alpha(alpha_) {}

RV3Color::RV3Color(const RV3Vector3D& rgb, float alpha_) : red(rgb.x), green(rgb.y), blue(rgb.z), alpha(alpha_) {}

void RV3Color::Parse(const std::string& text) {
    ParseColor(text, *this);
}

void RV3Color::ParseWide(const std::wstring& text) {
    ParseColor(text, *this);
}

uint32_t RV3Color::ToPixelValue(uint32_t format) const {
    for (const PixelPacking& packing : kPackings) {
        if (packing.format != format) continue;
        return packing.pack(static_cast<uint32_t>(ChannelToInt(red)), static_cast<uint32_t>(ChannelToInt(green)),
                            static_cast<uint32_t>(ChannelToInt(blue)), static_cast<uint32_t>(ChannelToInt(alpha)));
    }
    return 0;
}

uint32_t ColourToARGB(float red, float green, float blue, float alpha) {
    // The channels are summed as the words they make, so one above 1.0 carries into the next.
    return static_cast<uint32_t>(ChannelToInt(alpha)) * (1u << 24) + static_cast<uint32_t>(ChannelToInt(red)) * (1u << 16) +
           static_cast<uint32_t>(ChannelToInt(green)) * (1u << 8) + static_cast<uint32_t>(ChannelToInt(blue));
}

void RV3Color::SetBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    red = static_cast<float>(r / 255.0);
    green = static_cast<float>(g / 255.0);
    blue = static_cast<float>(b / 255.0);
    alpha = static_cast<float>(a / 255.0);
}
