#pragma once
// The frame profiler: times named, nested sections of each frame on the
// performance counter while recording is on, keeps every recorded frame in
// memory and writes them at exit as a timing report and a counter table.
// While nothing records, every per-frame operation is one test of the mode.
//
// Report files, named <prefix><host>_<yy-mm-dd--HH-MM-SS><suffix> (host cut
// to 15 characters, time in UTC):
//   "_timing.xml"   one root element "Main" holding one element per frame,
//                   sections nested below as child elements (one tab per
//                   level); attributes in order: frame (frames only), time
//                   ("<microseconds>us"), percent ("<time*100/parent>%",
//                   when both times allow), line (when not 0), tag (when not
//                   empty, escaped); ":" in names becomes "_".
//   "_counters.csv" header "frame, duration, " then ", <name>" per counter,
//                   then one line per frame:
//                   "<frame>, <microseconds>, " + ", <count>" per counter +
//                   ", <tag>".

#include <cstdint>
#include <cstdio>
#include <deque>
#include <list>
#include <map>
#include <string>

class RV3Profiler {
public:
    // Recording states.
    static constexpr int32_t kOff = 0;
    static constexpr int32_t kStartRequested = 1;
    static constexpr int32_t kRecording = 2;
    static constexpr int32_t kStopRequested = 3;

    struct Counter {
        int32_t     id = 0;
        std::string name;
        int32_t     count = 0;
    };

    struct Section {
        uint64_t                   frame = 0;  // frame number, frame sections only
        int64_t                    start = 0;  // performance-counter values
        int64_t                    end = 0;    // 0 while open
        std::string                name;
        int32_t                    line = 0;
        std::string                tag;        // each tag followed by "; "
        std::list<Section>         children;   // a list, so the open-section stack stays valid
        std::map<int32_t, Counter> counters;   // frames: the counts when the frame ended
    };

    // Nothing recorded, mode off; the root section is "Main".
    RV3Profiler();
    RV3Profiler(const RV3Profiler&) = delete;
    RV3Profiler& operator=(const RV3Profiler&) = delete;

    // The process's profiler, made on first use; every layer times its sections in this one.
    static RV3Profiler& Instance();
    // EndSection on the process's profiler.
    static void EndCurrentSection();

    // Recording: appends a new child section to the current section.
    void BeginSection(const char* name, int32_t line);
    // Recording: the last child of the current section becomes current.
    void EnterSection();
    // Recording: BeginSection, then EnterSection.
    void StartSection(const char* name, int32_t line);
    // Recording: ends the current section and makes its parent current.
    void EndSection();
    // Recording: appends text and "; " to the current frame's tag.
    void TagFrame(const std::string& text);
    // Recording: appends text and "; " to the current section's tag.
    void TagSection(const std::string& text);

    // Once per frame before the frame's work: closes the frame recorded so
    // far, applies a requested start or stop, opens the next frame.
    void NewFrame();
    // The switch of the "profiler" command: on starts with the next frame
    // unless recording; off, while recording, stops after this frame.
    void SetRecording(bool on);
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    bool IsRecording() const { return m_mode >= kRecording; }

    // Adds a counter at 0; raises RV3Exception when the id is taken.
    void RegisterCounter(int32_t id, const std::string& name);
    // Recording: one more count; raises RV3Exception for an unknown id.
    void IncrementCounter(int32_t id);

    // Writes both report files when a frame was recorded; a file that does
    // not open is skipped.
    void WriteReport(const std::string& prefix);

    // The root section, whose children are the recorded frames.
    const Section& Root() const { return m_root; }
    // Frames counted since construction, recorded or not.
    uint64_t GetFrameNumber() const { return m_frameNumber; }
    // Back to the state after construction (for a new session).
    void Reset();

private:
    Section& Current() { return *m_stack.back(); }
    // Microseconds between a section's start and end; 0 unless end > start.
    int64_t Microseconds(const Section& section) const;
    void WriteTiming(std::FILE* file);
    void WriteSection(std::FILE* file, Section& section, const Section& parent, const std::string& indent);
    void WriteCounters(std::FILE* file) const;

    Section                    m_root;
    std::deque<Section*>       m_stack;     // open sections; the back one is current
    std::map<int32_t, Counter> m_registry;  // registered counters with their running counts
    int32_t                    m_mode = kOff;
    int64_t                    m_frequency = 0;
    uint64_t                   m_frameNumber = 0;
};

// Times the enclosing scope as a section of the process's profiler.
class RV3ProfileScope {
public:
    RV3ProfileScope(const char* name, int32_t line) : m_opened(RV3Profiler::Instance().IsRecording()) {
        RV3Profiler::Instance().StartSection(name, line);
    }
    // Ends only a section this scope opened, so a scope that began before
    // recording did never closes somebody else's section.
    ~RV3ProfileScope() {
        if (m_opened) RV3Profiler::EndCurrentSection();
    }
    RV3ProfileScope(const RV3ProfileScope&) = delete;
    RV3ProfileScope& operator=(const RV3ProfileScope&) = delete;

private:
    bool m_opened;
};
