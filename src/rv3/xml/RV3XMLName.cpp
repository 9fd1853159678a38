#include "rv3/xml/RV3XMLName.h"

#include <utility>

RV3XMLName::RV3XMLName(std::wstring text) {
    if (!text.empty()) shared = new Shared{{1}, std::move(text)};
}

RV3XMLName::RV3XMLName(const RV3XMLName& other) noexcept : shared(other.shared) {
    if (shared) shared->holders.fetch_add(1, std::memory_order_relaxed);
}

RV3XMLName& RV3XMLName::operator=(const RV3XMLName& other) noexcept {
    if (other.shared) other.shared->holders.fetch_add(1, std::memory_order_relaxed);
    Release();
    shared = other.shared;
    return *this;
}

RV3XMLName& RV3XMLName::operator=(RV3XMLName&& other) noexcept {
    if (this != &other) {
        Release();
        shared = std::exchange(other.shared, nullptr);
    }
    return *this;
}

const std::wstring& RV3XMLName::EmptyText() noexcept {
    static const std::wstring empty;
    return empty;
}

void RV3XMLName::Release() noexcept {
    if (shared && shared->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared;
    shared = nullptr;
}
