#include "rv3/app/RV3Timer.h"

#include <cmath>

#include "platform/Clock.h"

namespace {

// Beyond this disagreement with the millisecond clock the counter is deemed
// to have jumped and the millisecond figure is used instead.
constexpr double kMaxCounterDisagreementSeconds = 100.0;

}  // namespace

RV3Timer::RV3Timer() {
    m_frequency             = plat::PerformanceFrequency();
    m_hasPerformanceCounter = m_frequency > 0;
    Restart();
}

void RV3Timer::Restart() {
    m_startMilliseconds = plat::MsecNow();
    if (m_hasPerformanceCounter) m_startCounter = plat::PerformanceCounter();
    m_running = true;
}

double RV3Timer::GetElapsedSeconds() const {
    if (!m_running) return 0.0;
    // Unsigned 32-bit difference: correct across the wrap of the millisecond count.
    const uint32_t elapsedMilliseconds = plat::MsecNow() - m_startMilliseconds;
    const double   slow                = elapsedMilliseconds * 0.001;
    if (!m_hasPerformanceCounter) return slow;
    const double fast = static_cast<double>(plat::PerformanceCounter() - m_startCounter) / static_cast<double>(m_frequency);
    return std::fabs(fast - slow) < kMaxCounterDisagreementSeconds ? fast : slow;
}

double RV3Timer::GetCurrentSeconds() const {
    if (m_hasPerformanceCounter)
        return static_cast<double>(plat::PerformanceCounter()) / static_cast<double>(m_frequency);
    return plat::MsecNow() * 0.001;
}
