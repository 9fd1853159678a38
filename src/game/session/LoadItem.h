#pragma once
// One step of the loading pipeline: a bounded piece of work done a call at a
// time, so that the loading screen can draw its progress and keep animating
// between calls. The loading scene calls Init until it answers true, then
// Step and IsDone in turn (Step first) until IsDone answers true, and then
// deletes the step.

#include <string>

class KVApp;

class LoadItem {
public:
    // A step for the application (not owned; may be null where a step needs none).
    explicit LoadItem(KVApp* app) : m_app(app) {}
    LoadItem(const LoadItem&) = delete;
    LoadItem& operator=(const LoadItem&) = delete;
    virtual ~LoadItem() = default;

    // Ready to run; the scene asks again while this answers false.
    virtual bool Init() { return true; }
    // Does one unit of work and may write the step's progress (0 to 1):
    // 1 to go on, 0 when the work failed.
    virtual int Step(float* progress) = 0;
    // Steps until done: 1 when finished, 0 as soon as a step fails.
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
    KVApp* m_app;  // not owned
};
