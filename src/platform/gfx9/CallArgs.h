#pragma once
// Argument texts for the call log: enumeration values by their Direct3D
// names without the prefix ("ZENABLE", "A8R8G8B8", "DEFAULT"), flag words as
// names joined by "|", numbers in classic-locale decimal. A value without a
// name prints as its number, so nothing is lost from the log.

#include <cstdint>
#include <string>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9::args {

std::string Num(uint64_t value);
std::string Int(int64_t value);
std::string Float(float value);
std::string Hex(uint32_t value);
std::string Bool(bool value);
std::string Format(D3DFORMAT format);
std::string Pool(D3DPOOL pool);
std::string Usage(uint32_t usage);
std::string LockFlags(uint32_t flags);
std::string ClearFlags(uint32_t flags);
std::string RenderState(uint32_t state);
std::string SamplerState(uint32_t type);
std::string StageState(uint32_t type);
std::string Transform(uint32_t state);
std::string Primitive(uint32_t type);
std::string DevType(uint32_t type);
// A vertex element: "stream+offset TYPE USAGEindex" ("0+12 FLOAT2 TEXCOORD0").
std::string Element(const D3DVERTEXELEMENT9& element);
// "NULL", or "(left, top, right, bottom)".
std::string Rect(const RECT* rect);
// "NULL", or "(left, top, front, right, bottom, back)".
std::string BoxText(const D3DBOX* box);
// The four components of `count` registers, "(x, y, z, w)" each.
std::string Vectors(const float* data, uint32_t count);
// "NULL", or the sixteen values of a matrix, row by row.
std::string Matrix(const D3DMATRIX* matrix);

}  // namespace gfx9::args
