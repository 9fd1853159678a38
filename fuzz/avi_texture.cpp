// An AVI file played by the video texture: cached (headers read, textures
// made), then updated through more frames than a short file holds.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3AVITexture.h"
#include "rv3/resources/RV3ResourceManager.h"

int FuzzAVITexture(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.PutFile("video/fuzz.avi", std::string(reinterpret_cast<const char*>(data), size));
    try {
        RV3AVITexture* video = session.Resources().CreateAVITexture("video\\fuzz.avi", 1);
        for (int frame = 0; video && frame < 6; ++frame) video->Update(70.0f);
    } catch (const RV3Exception&) {
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzAVITexture(data, size); }
#endif
