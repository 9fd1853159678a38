/*
 * Stores a new run only when the distance between native and data offset changes, and undoes that
 * distance on lookup.
 */
#include "rv3/input/ScancodeRunMap.h"

namespace {

int32_t Delta(uint32_t nativeOffset, uint32_t dataOffset) {
    return static_cast<int32_t>(dataOffset - nativeOffset);
}

}  // namespace

void ScancodeRunMap::AddButton(uint32_t nativeOffset, uint32_t dataOffset) {
    if (!m_runs.empty() && nativeOffset + static_cast<uint32_t>(m_runs.rbegin()->second) == dataOffset) return;
    m_runs[nativeOffset] = Delta(nativeOffset, dataOffset);
}

uint32_t ScancodeRunMap::ButtonToScancode(uint32_t number) const {
    const std::pair<const uint32_t, int32_t>* run = nullptr;
    for (const auto& entry : m_runs) {
        // Keys 1, 2, 5 at data offsets 0, 1, 2 make runs {1, -1} and {5, -3}; number 2 falls in
        // the second and gives 5.
        const uint32_t runStart = entry.first + static_cast<uint32_t>(entry.second);
        if (runStart > number) break;
        run = &entry;
    }
    if (!run) return number;
    return number - static_cast<uint32_t>(run->second);
}
