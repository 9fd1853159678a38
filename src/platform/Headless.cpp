/*
 * Answers from environment variables whether, and how, the process runs without a screen.
 * AnnounceHeadlessRun joins the backend and frame-limit answers into one line on stderr.
 */
#include "platform/Headless.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so DISPLAY="" does not pass for a display.
    return value && *value;
}

}  // namespace

bool NullBackendRequested() {
    const char* requested = std::getenv("KESTRION_BACKEND");
    // An explicit request wins even where a display is set; any other value falls through to the
    // display test.
    if (requested && (std::strcmp(requested, "null") == 0 || std::strcmp(requested, "offscreen") == 0)) return true;
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

bool OffscreenBackendRequested() {
    const char* requested = std::getenv("KESTRION_BACKEND");
    return requested && std::strcmp(requested, "offscreen") == 0;
}

std::string CapturePath() {
    const char* path = std::getenv("KESTRION_CAPTURE");
    return path ? std::string(path) : std::string();
}

uint32_t HeadlessFrameLimit() {
    const char* text = std::getenv("KESTRION_FRAMES");
    // strtoull would accept leading spaces and a sign, turning "-1" into a huge number, so the
    // first character must be a digit.
    if (!text || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const unsigned long long frames = std::strtoull(text, &end, 10);
    // Trailing text, as in "60fps", gives 0. A number too big for strtoull comes back as its
    // maximum and so fails the range test too.
    if (*end != '\0' || frames > 0xFFFFFFFFull) return 0;
    return static_cast<uint32_t>(frames);
}

void AnnounceHeadlessRun(const char* program) {
    if (!NullBackendRequested()) return;
    const uint32_t frames = HeadlessFrameLimit();
    const long pid = static_cast<long>(::getpid());
    const char* why = OffscreenBackendRequested() ? "KESTRION_BACKEND=offscreen" : "no display, or KESTRION_BACKEND=null";
    if (frames != 0)
        std::fprintf(stderr, "%s: running headless (%s) for %u frames (KESTRION_FRAMES), or until Ctrl-C or kill %ld\n",
                     program, why, static_cast<unsigned>(frames), pid);
    else
        std::fprintf(stderr,
                     "%s: running headless (%s) until Ctrl-C or kill %ld; KESTRION_FRAMES=N ends it after N frames\n",
                     program, why, pid);
}

}  // namespace plat
