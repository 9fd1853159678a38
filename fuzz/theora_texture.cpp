// An Ogg Theora file played by the video texture: cached (headers read,
// frame size checked, decoder and textures made, first frame decoded), then
// updated through more frames than a short file holds, so that it loops.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TheoraTexture.h"

int FuzzTheoraTexture(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.PutFile("video/fuzz.ogv", std::string(reinterpret_cast<const char*>(data), size));
    try {
        RV3TheoraTexture* video = session.Resources().CreateTheoraTexture("video\\fuzz.ogv", 1);
        for (int frame = 0; video && frame < 6; ++frame) video->Update(70.0f);
    } catch (const RV3Exception&) {
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzTheoraTexture(data, size); }
#endif
