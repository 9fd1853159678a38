#pragma once
// Maps a device's button numbers back to the offsets DirectInput gave its
// buttons (for a keyboard, its key numbers). Keyboards list their keys in
// long runs of consecutive numbers, so the map stores one entry per run: the
// run's first native offset and the distance to its data offset.

#include <cstdint>
#include <map>

class ScancodeRunMap {
public:
    // Records one button, in the order the device lists them.
    void AddButton(uint32_t nativeOffset, uint32_t dataOffset);
    // The native offset of button number `number`; the number itself when the map is empty.
    uint32_t ButtonToScancode(uint32_t number) const;

    const std::map<uint32_t, int32_t>& Runs() const { return m_runs; }

private:
    std::map<uint32_t, int32_t> m_runs;  // native offset of a run's first button -> data offset - native offset
};
