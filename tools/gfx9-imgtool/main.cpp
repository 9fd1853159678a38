// gfx9-imgtool: looks at image files the way the engine's texture loading
// does, on the null gfx9 device.
//   gfx9-imgtool topng <in> <out.png>   level 0 of a DDS, PNG or TGA file as PNG
//   gfx9-imgtool info <in>              what D3DX reports about the file
// A file the loader refuses is reported with the loader's result code and
// the image reader's reason.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/null/NullBackend.h"

namespace {

using namespace gfx9;

// Binary mode keeps the bytes as they are on disk. Only a file that cannot be opened gives false;
// an empty one gives true and no bytes, so it is the decoder that judges it.
bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A code without a name comes out as eight hex digits, so 0x1A reads "0x0000001A"; with the
// terminator that takes 11 of the 16 characters.
std::string CodeText(HRESULT hr) {
    const char* name = ResultCodeName(hr);
    if (name) return name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(hr));
    return hex;
}

// Returns the exit status, so a caller can report and leave in one statement. 1 stands for a file
// that failed, while main keeps 2 for wrong arguments.
int Fail(const std::string& what) {
    std::fprintf(stderr, "gfx9-imgtool: %s\n", what.c_str());
    return 1;
}

int Fail(const std::string& what, HRESULT hr) { return Fail(what + ": " + CodeText(hr)); }

// D3DX answers only a code; the image reader says why it refused the bytes.
int FailWithReason(const char* path, HRESULT hr, const std::vector<uint8_t>& bytes) {
    // Decodes the bytes a second time, only to learn the reason. The reason is printed just when
    // this decode itself answers D3DXERR_INVALIDDATA and gives a text; otherwise the failure arose
    // elsewhere and the loader's code stands alone.
    std::optional<ImageFile> image;
    std::string why;
    if (ImageFile::Decode(bytes.data(), bytes.size(), &image, &why) != D3DXERR_INVALIDDATA || why.empty())
        return Fail(path, hr);
    return Fail(std::string(path) + ": " + CodeText(hr) + ": " + why);
}

struct FormatName {
    D3DFORMAT format;
    const char* name;
};

constexpr FormatName kFormatNames[] = {
    {D3DFMT_R8G8B8, "R8G8B8"},     {D3DFMT_A8R8G8B8, "A8R8G8B8"}, {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},     {D3DFMT_X1R5G5B5, "X1R5G5B5"}, {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"}, {D3DFMT_X4R4G4B4, "X4R4G4B4"}, {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},             {D3DFMT_L8, "L8"},             {D3DFMT_A8L8, "A8L8"},
    {D3DFMT_DXT1, "DXT1"},         {D3DFMT_DXT3, "DXT3"},         {D3DFMT_DXT5, "DXT5"},
};

std::string FormatText(D3DFORMAT format) {
    for (const FormatName& row : kFormatNames)
        if (row.format == format) return row.name;
    // A format without a row above is printed as its decimal value; the Direct3D 9 code of DXT2,
    // for example, would read 844388420.
    return std::to_string(static_cast<uint32_t>(format));
}

const char* TypeName(D3DRESOURCETYPE type) {
    switch (type) {
    case D3DRTYPE_CUBETEXTURE:
        return "cube";
    case D3DRTYPE_VOLUMETEXTURE:
        return "volume";
    default:
        return "2d";
    }
}

int Info(const char* path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return Fail(std::string("cannot read ") + path);
    D3DXIMAGE_INFO info{};
    const HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &info);
    if (FAILED(hr)) return FailWithReason(path, hr, bytes);
    // The file format indexes this list directly, so the names must keep the numeric order of
    // D3DXIMAGE_FILEFORMAT: D3DXIFF_PNG is 3 and picks "png".
    static const char* const kFileFormats[] = {"bmp", "jpg", "tga", "png", "dds"};
    std::printf("%s: %s %s %ux%ux%u, %u level(s), %s\n", path, kFileFormats[info.ImageFileFormat],
                TypeName(info.ResourceType), info.Width, info.Height, info.Depth, info.MipLevels,
                FormatText(info.Format).c_str());
    return 0;
}

int ToPng(const char* in, const char* out) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(in, &bytes)) return Fail(std::string("cannot read ") + in);
    // The D3DX loader makes textures only through a device. It is declared before the texture, so
    // the texture is released first.
    Ref<Device> device(null::CreateTestDevice());
    // The file's own size and one level, as a texture the engine would load.
    Ref<Texture> texture;
    // D3DX_DEFAULT_NONPOW2 keeps a 300 x 200 picture at that size, where D3DX_DEFAULT would round
    // it up to 512 x 256. D3DFMT_UNKNOWN takes the format from the file, and the colour key of 0
    // turns keying off, so no pixel is made transparent.
    HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device.Get(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                     D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN,
                                                     D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                     texture.Receive());
    if (FAILED(hr)) return FailWithReason(in, hr, bytes);
    Ref<D3DXBuffer> png;
    hr = D3DXSaveTextureToFileInMemory(png.Receive(), D3DXIFF_PNG, texture.Get(), nullptr);
    // The input has loaded by now, so the image reader has no reason to add and the code is
    // enough.
    if (FAILED(hr)) return Fail("saving PNG", hr);
    // Opened only once the PNG is complete in memory, so a refused input leaves an existing output
    // file as it was. A failed open shows in the write below, which fails on such a stream.
    std::ofstream file(out, std::ios::binary);
    if (!file.write(static_cast<const char*>(png->GetBufferPointer()), png->GetBufferSize()))
        return Fail(std::string("cannot write ") + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name too, so a command with two paths makes 4 and one with a single
    // path makes 3.
    if (argc == 4 && std::strcmp(argv[1], "topng") == 0) return ToPng(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) return Info(argv[2]);
    std::fprintf(stderr, "usage: gfx9-imgtool topng <in> <out.png>\n       gfx9-imgtool info <in>\n");
    return 2;
}
