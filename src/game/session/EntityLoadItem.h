#pragma once
// The load step that reads the entity definition files matching a pattern
// anywhere under "resources\" of every mounted file system, in the order of
// their references, for up to 30 ms of each call. A file that is refused does
// not keep the files after it from being read (the interface's own pages are
// among them, and the box that tells of the refusal needs them): the step
// reads on, then raises the first refusal once every file has been read.

#include <cstdint>
#include <set>
#include <string>

#include "game/session/LoadItem.h"
#include "rv3/files/RV3FileReference.h"

class EntityLoadItem : public LoadItem {
public:
    // Lists the matching files; without a file manager there are none.
    EntityLoadItem(RV3App* app, std::wstring pattern);
    // Drops a listed file that was read before the step (the start's own):
    // read again, each of its types would be defined twice.
    void LeaveOut(const std::wstring& path);

    // Loads files until 30 ms have passed, at least one; the call that
    // loads the last writes the load-time row "Entities/<pattern>".
    int Step(float* progress) override;
    bool IsDone() override { return m_files.empty(); }
    std::wstring GetStatusText() override;
    // The next file to load; empty when none is left.
    std::wstring GetStatusDetail() override;

    const std::wstring& GetPattern() const { return m_pattern; }
    uint32_t GetTotal() const { return m_total; }
    const std::set<RV3FileReference>& GetFiles() const { return m_files; }

private:
    uint32_t                   m_startMs = 0;
    std::wstring               m_pattern;
    std::set<RV3FileReference> m_files;
    std::wstring               m_refusal;  // the first file's refusal, raised once all are read
    uint32_t                   m_total = 0;
};
