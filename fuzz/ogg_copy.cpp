// An Ogg Vorbis file converted into the game's wave copy; a copy that was
// written must read back through the sound manager's wave reader with the
// sample count the header gives.

#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3OggToWav.h"
#include "rv3/sound/RV3SoundManager.h"

int FuzzOggCopy(const uint8_t* data, std::size_t size) {
    setenv("KESTRION_BACKEND", "null", 1);
    fuzz::Session session;
    session.PutFile("music/input.ogg", std::string(reinterpret_cast<const char*>(data), size));
    bool written = false;
    try {
        written = ConvertOggToWav(L"music/input.ogg", L"cache/music/input.wav", &session.App());
    } catch (const RV3Exception&) {
        if (plat::fs::Current().Exists("cache/music/input.wav")) fuzz::Fail("a failed copy was left on disk");
        return 0;
    }
    if (!written) fuzz::Fail("an Ogg file that exists was not opened");
    RV3SoundManager manager;
    manager.Init(&session.App());
    plat::audio::WaveFormat format;
    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> samples;
    if (!manager.LoadSoundData("cache/music/input.wav", format, bytes, &samples))
        fuzz::Fail("the wave copy cannot be read");
    if (format.bitsPerSample != 16 || format.blockAlign != format.channels * 2 || bytes % format.blockAlign != 0)
        fuzz::Fail("the wave copy's format does not describe its samples");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzOggCopy(data, size); }
#endif
