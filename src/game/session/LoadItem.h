#pragma once
// One step of the loading pipeline: a bounded piece of work done a call at a
// time, so that the loading screen can draw its progress and keep animating
// between calls. The loading scene calls Init until it answers true, then
// Step and IsDone in turn (Step first) until IsDone answers true, and then
// deletes the step.

#include <cstdint>
#include <string>

class KVGame;
class RV3App;

class LoadItem {
public:
    // A step for the application (not owned; may be null where a step needs none).
    explicit LoadItem(RV3App* app) : m_app(app) {}
    LoadItem(const LoadItem&) = delete;
    LoadItem& operator=(const LoadItem&) = delete;
    virtual ~LoadItem() = default;

    // Ready to run; the scene asks again while this answers false.
    virtual bool Init() { return true; }
    // Does one unit of work and may write the step's progress (0 to 1):
    // 1 to go on, 0 when the work failed.
    virtual int Step(float* progress) = 0;
    // Steps as the loading scene does, Step first, until done: 1 when finished, 0 as soon as a
    // step fails.
    virtual int RunToEnd(float* progress);
    // No work is left.
    virtual bool IsDone() = 0;
    // The step's title, and what it works on now.
    virtual std::wstring GetStatusText() { return std::wstring(); }
    virtual std::wstring GetStatusDetail() { return std::wstring(); }
    // A notice shown while the step runs.
    virtual std::wstring GetNoticeTitle() { return std::wstring(); }
    virtual std::wstring GetNoticeText() { return std::wstring(); }

protected:
    // The session the application holds; null without one.
    KVGame* SessionGame() const;

    RV3App* m_app;  // not owned
};

// Records how long a period of loading took, from a start to an end reading
// of the millisecond clock: a row "computer,date,1.5.0,Release,false,name,
// seconds" appended to "../stats/<computer>.csv" when that folder exists
// (relative to the working folder; it is not created), and a debug line
// "name: seconds seconds" always.
void WriteLoadTimeRow(const std::string& name, uint32_t startMs, uint32_t endMs);
