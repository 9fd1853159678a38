/*
 * Runs the sound tool from end to end: it converts an Ogg file to a wave, plays that at two
 * distances on each backend built in, and compares the loudness of the captures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "ToolRun.h"

namespace {

double RootMeanSquare(const std::vector<uint8_t>& wav) {
    double sum = 0;
    size_t count = 0;
    // Samples start after the 44-byte header of a plain PCM wave. Stopping at at + 1 keeps an odd
    // last byte from being read as half a sample.
    for (size_t at = 44; at + 1 < wav.size(); at += 2) {
        const auto sample = static_cast<int16_t>(wav[at] | wav[at + 1] << 8);
        sum += static_cast<double>(sample) * sample;
        ++count;
    }
    // A capture without samples gives 0 instead of a division by zero.
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

}  // namespace

TEST_F(SoundTest, ToolConvertsAnOggAndCapturesItHalfAsLoudAtTwiceTheDistance) {
    const std::string ogg = Write("tone.ogg", soundfix::EncodeOgg(1, 22050, soundfix::Tone(1, 22050, 1.0, 440, 0.5),
                                                                 {"DATE=2024-01-01"}));
    const std::string wav = Path("tone.wav");
    ASSERT_EQ(0, RunTool("rv3-sound", "convert " + ogg + " " + wav + " 2>&1").exitCode);
    std::vector<std::string> backends = {"null"};
#ifdef KESTRION_HAVE_OPENAL
    backends.push_back("openal");  // captured from the loopback device
#endif
    for (const std::string& backend : backends) {
        SCOPED_TRACE(backend);
        double rms[2] = {};
        for (int distance = 1; distance <= 2; ++distance) {
            const std::string capture = Path(backend + std::to_string(distance) + ".wav");
            setenv("KESTRION_BACKEND", backend.c_str(), 1);
            const ToolRunResult run =
                RunTool("rv3-sound", "play " + wav + " --at 0 0 " + std::to_string(distance) + " --seconds 0.8 --capture " +
                                         capture + " 2>&1");
            // Restored before the ASSERT, so that a failed run does not leave another backend set.
            setenv("KESTRION_BACKEND", "null", 1);
            ASSERT_EQ(0, run.exitCode) << run.out;
            rms[distance - 1] = RootMeanSquare(soundfix::ReadBytes(capture));
        }
        // Rules out silent captures, whose ratio would mean nothing.
        ASSERT_GT(rms[0], 1000.0);
        EXPECT_NEAR(0.5, rms[1] / rms[0], 0.01);
    }
}
