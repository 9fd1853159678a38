#pragma once
// A colour as four float channels from 0.0 to 1.0, read from the short
// hexadecimal texts of configuration files and markup, and packed into the
// pixel value of a surface format for code that fills textures.
//
// Colour texts: a prefix "#" or "x", then one hexadecimal digit per channel
// ("#rgb", "#rgba"; each digit times 17) or two ("#rrggbb", "#rrggbbaa"). The
// total length alone picks the form; any other text is opaque black.

#include <cstdint>
#include <string>

#include "rv3/core/RV3Vector3D.h"

class RV3Color {
public:
    RV3Color() = default;
    RV3Color(float red, float green, float blue, float alpha);
    // Red, green and blue from x, y and z.
    RV3Color(const RV3Vector3D& rgb, float alpha);

    // Sets the colour from narrow colour text.
    void Parse(const std::string& text);
    // Sets the colour from wide colour text, by the same rules.
    void ParseWide(const std::wstring& text);
    // The pixel value in a surface format (D3DFMT code 20 to 25); 0 for any other format.
    uint32_t ToPixelValue(uint32_t format) const;
    // Sets the four channels from bytes, each divided by 255.
    void SetBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

// The 32-bit ARGB word of a colour given as four channels from 0 to 1: each
// channel times 255, truncated toward zero, alpha in the top byte.
uint32_t ColourToARGB(float red, float green, float blue, float alpha);
