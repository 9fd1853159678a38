#include "game/session/OggConvertLoadItem.h"

#include <utility>

#include "game/session/KVGameText.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The game text of the notice's title.
constexpr uint32_t kTextConverting = 5397;

}  // namespace

OggConvertLoadItem::OggConvertLoadItem(RV3App* app, std::string pattern) : LoadItem(app), m_pattern(std::move(pattern)) {}

// Nothing is listed to convert yet, so there is never a file to take.
int OggConvertLoadItem::Step(float* /*progress*/) { return 1; }

std::wstring OggConvertLoadItem::GetNoticeTitle() {
    if (m_converted == 0) return std::wstring();
    return KVGameText(kTextConverting);
}

std::wstring OggConvertLoadItem::GetNoticeText() {
    if (m_converted == 0 || m_total == 0) return std::wstring();
    return std::to_wstring((m_total - m_remaining) * 100 / m_total) + L"%";
}
