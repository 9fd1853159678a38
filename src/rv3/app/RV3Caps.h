#pragma once
// The machine's graphics adapters as Direct3D 9 reports them, filled once
// with a short-lived Direct3D object of its own (so before any window or
// device exists). The settings read the first adapter's modes, vendor and
// shader versions; the launcher writes the text tree as its system report.

#include <ostream>
#include <vector>

#include "rv3/app/RV3AdapterCaps.h"

class RV3Caps {
public:
    RV3Caps() = default;

    // Drops every adapter record; not populated, not unavailable.
    void Clear();
    // Reads every adapter; without Direct3D 9 only marks itself unavailable.
    void Populate();

    const std::vector<RV3AdapterCaps>& GetAdapters() const { return m_adapters; }
    bool IsPopulated() const { return m_populated; }
    bool IsUnavailable() const { return m_unavailable; }

private:
    std::vector<RV3AdapterCaps> m_adapters;
    bool                        m_populated = false;
    bool                        m_unavailable = false;
};

// Writes the "Graphics Adapters" text tree; leaves the stream printing bools as words.
std::ostream& operator<<(std::ostream& out, const RV3Caps& caps);
