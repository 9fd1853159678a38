// A saved game's header, and the thumbnail it carries read as an image.

#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "platform/gfx9/D3DXTexture.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Exception.h"

int FuzzSavedGameHeader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    RV3SavedGame header;
    try {
        // A header is refused either by false or by an engine exception; both end the input
        // normally, and any other exception leaves the function.
        if (!header.ReadHeader(in)) return 0;
    } catch (const RV3Exception&) {
        return 0;
    }
    // A header may carry no thumbnail, so the image reader is given at least one byte.
    if (!header.thumbnail.empty()) {
        gfx9::D3DXIMAGE_INFO info{};
        // The result and info go unchecked, since bytes that are no image are an acceptable input;
        // only a fault while parsing them would show.
        gfx9::D3DXGetImageInfoFromFileInMemory(header.thumbnail.data(), static_cast<uint32_t>(header.thumbnail.size()),
                                               &info);
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSavedGameHeader(data, size); }
#endif
