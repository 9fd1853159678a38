/*
 * Builds a tree of timed sections, one child of the root for each recorded frame, and writes it
 * out as XML and as a counter table. A stack of pointers into the tree marks the open sections:
 * starting one appends it to the current section and pushes it, ending one stamps its time and
 * pops it. NewFrame drives the cycle and is where requested mode changes take effect, so a frame
 * is recorded from its beginning or not at all when recording is switched by request.
 */
#include "rv3/core/RV3Profiler.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The longest computer name the report names carried.
constexpr std::size_t kComputerNameLength = 15;

// Attribute text as XML needs it: tags come from scripts and the console.
std::string EscapeAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Each input character is looked at once, so the ampersands of the entities written here
        // are not escaped again: a<b& becomes a&lt;b&amp;.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void Put(std::FILE* file, const std::string& text) { std::fwrite(text.data(), 1, text.size(), file); }

}  // namespace

RV3Profiler::RV3Profiler() { Reset(); }

RV3Profiler& RV3Profiler::Instance() {
    static RV3Profiler profiler;
    return profiler;
}

void RV3Profiler::EndCurrentSection() { Instance().EndSection(); }

void RV3Profiler::Reset() {
    m_root = Section{};
    m_root.name = "Main";
    // The assignment to the root has just destroyed the old sections, so the stack is rebuilt to
    // hold the root alone; pointers kept from before would dangle.
    m_stack.assign(1, &m_root);
    m_registry.clear();
    m_mode = kOff;
    m_frequency = plat::PerformanceFrequency();
    m_frameNumber = 0;
}

void RV3Profiler::BeginSection(const char* name, int32_t line) {
    // The test also lets a requested stop through, as its value lies above kRecording, so the
    // frame in progress is still recorded to its end.
    if (m_mode < kRecording) return;
    Section section;
    section.start = plat::PerformanceCounter();
    section.name = name;
    section.line = line;
    Current().children.push_back(std::move(section));
}

void RV3Profiler::EnterSection() {
    if (m_mode < kRecording) return;
    Section& current = Current();
    // With no child to enter, the stack stays as it is. The pointer remains good while siblings
    // are appended, because list elements do not move.
    if (!current.children.empty()) m_stack.push_back(&current.children.back());
}

void RV3Profiler::StartSection(const char* name, int32_t line) {
    if (m_mode < kRecording) return;
    BeginSection(name, line);
    EnterSection();
}

void RV3Profiler::EndSection() {
    // The root stays open: one end too many must not leave no current section.
    if (m_mode < kRecording || m_stack.size() < 2) return;
    Current().end = plat::PerformanceCounter();
    m_stack.pop_back();
}

void RV3Profiler::TagFrame(const std::string& text) {
    if (m_mode < kRecording || m_root.children.empty()) return;
    // The newest child of the root is the current frame however deep the open section lies,
    // whereas TagSection follows the top of the stack.
    m_root.children.back().tag += text + "; ";
}

void RV3Profiler::TagSection(const std::string& text) {
    if (m_mode < kRecording) return;
    Current().tag += text + "; ";
}

void RV3Profiler::NewFrame() {
    if (m_mode >= kRecording) {
        // One call closes the frame only if the sections opened inside it have been ended by now.
        // On the first frame after a start by SetMode just the root is open and nothing happens.
        EndSection();
        // The counts are copied into the finished frame before the next line zeroes them; the
        // registry itself keeps its ids and names.
        if (!m_root.children.empty()) m_root.children.back().counters = m_registry;
        for (auto& [id, counter] : m_registry) counter.count = 0;
    }
    // A start goes from 1 to 2 here and opens a frame below; a stop goes from 3 to 0 after its
    // last frame was closed above, and no new one opens.
    if (m_mode == kStartRequested) m_mode = kRecording;
    else if (m_mode == kStopRequested) m_mode = kOff;
    if (m_mode >= kRecording) {
        StartSection("frame", 0);
        m_root.children.back().frame = m_frameNumber;
    }
    ++m_frameNumber;
}

void RV3Profiler::SetRecording(bool on) {
    if (on) {
        if (m_mode != kRecording) m_mode = kStartRequested;
    } else if (m_mode == kRecording) {
        m_mode = kStopRequested;
    }
}

void RV3Profiler::RegisterCounter(int32_t id, const std::string& name) {
    // Tested before the assignment below, which would otherwise silently replace the counter and
    // its count.
    if (m_registry.count(id))
        RV3_THROW(RV3Exception, FormatString("Error initializing profiler counter. ID (%d) already used.", id),
                  "RV3Profiler");
    m_registry[id] = Counter{id, name, 0};
}

void RV3Profiler::IncrementCounter(int32_t id) {
    if (m_mode < kRecording) return;
    const auto found = m_registry.find(id);
    if (found == m_registry.end())
        RV3_THROW(RV3Exception, FormatString("Profiler counter (%d) not found.", id), "RV3Profiler");
    ++found->second.count;
}

int64_t RV3Profiler::Microseconds(const Section& section) const {
    // A section still open has an end of 0 and so counts as 0 microseconds, as does the root,
    // which is never timed.
    if (section.end <= section.start || m_frequency <= 0) return 0;
    // Split at whole seconds so the multiplication cannot overflow however
    // long a section ran.
    const int64_t ticks = section.end - section.start;
    // At 10000000 ticks a second, 25000000 ticks give 2 whole seconds, 2000000, plus 5000000 *
    // 1000000 / 10000000 = 500000, together 2500000 microseconds.
    return ticks / m_frequency * 1000000 + ticks % m_frequency * 1000000 / m_frequency;
}

void RV3Profiler::WriteReport(const std::string& prefix) {
    if (m_root.children.empty()) return;
    std::string name = plat::ComputerName();
    if (name.size() > kComputerNameLength) name.resize(kComputerNameLength);
    // The stem is made once so that both reports carry the same time and can be matched by name.
    const std::string stem =
        prefix + name + "_" + plat::FormatUtcTime(plat::UtcSecondsNow(), "%y-%m-%d--%H-%M-%S");

    // Reports appear whole or not at all, like every file the program writes.
    plat::fs::ReplacingFile timing(plat::fs::Current(), stem + "_timing.xml");
    if (timing.File()) {
        WriteTiming(timing.File());
        timing.Commit();
    }
    plat::fs::ReplacingFile counters(plat::fs::Current(), stem + "_counters.csv");
    if (counters.File()) {
        WriteCounters(counters.File());
        counters.Commit();
    }
}

void RV3Profiler::WriteTiming(std::FILE* file) {
    // One root element around the frames keeps the file well-formed XML.
    Put(file, "<Main>\n");
    for (Section& frame : m_root.children) WriteSection(file, frame, m_root, "");
    Put(file, "</Main>\n");
}

void RV3Profiler::WriteSection(std::FILE* file, Section& section, const Section& parent, const std::string& indent) {
    // Changes the stored name itself, so the opening and closing tags agree; this is why the
    // section is not const. A colon would be read as a namespace prefix in XML.
    std::replace(section.name.begin(), section.name.end(), ':', '_');
    const int64_t time = Microseconds(section);
    const int64_t parentTime = Microseconds(parent);

    std::string text = indent + "<" + section.name;
    if (section.frame != 0) text += " frame=\"" + std::to_string(section.frame) + "\"";
    text += " time=\"" + std::to_string(time) + "us\"";
    // Whole percent, rounded down: 1500 of 4000 microseconds gives 37%. Frames get no percent,
    // since their parent is the untimed root.
    if (time != 0 && parentTime > 0) text += " percent=\"" + std::to_string(time * 100 / parentTime) + "%\"";
    if (section.line != 0) text += " line=\"" + std::to_string(section.line) + "\"";
    if (!section.tag.empty()) text += " tag=\"" + EscapeAttribute(section.tag) + "\"";
    if (section.children.empty()) {
        Put(file, text + "/>\n");
        return;
    }
    Put(file, text + ">\n");
    for (Section& child : section.children) WriteSection(file, child, section, indent + "\t");
    Put(file, indent + "</" + section.name + ">\n");
}

void RV3Profiler::WriteCounters(std::FILE* file) const {
    std::string header = "frame, duration, ";
    // Columns come from the registry and the rows from each frame's own copy, both in id order.
    // They line up only for frames that ended after the last counter was registered.
    for (const auto& [id, counter] : m_registry) header += ", " + counter.name;
    Put(file, header + "\n");
    for (const Section& frame : m_root.children) {
        std::string line = std::to_string(frame.frame) + ", " + std::to_string(Microseconds(frame)) + ", ";
        for (const auto& [id, counter] : frame.counters) line += ", " + std::to_string(counter.count);
        Put(file, line + ", " + frame.tag + "\n");
    }
}
