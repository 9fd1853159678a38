#pragma once
// Gives a test empty global string tables and puts the previous ones back
// afterwards, so tests that load or consult the program-wide tables do not see
// each other's texts, whatever order they run in.

#include <array>
#include <cstdint>
#include <utility>

#include "rv3/core/RV3Language.h"

class ScopedLanguageTables {
public:
    ScopedLanguageTables() {
        for (std::size_t i = 0; i < kIds.size(); ++i) std::swap(m_saved[i], GetLanguage(kIds[i]));
    }
    ~ScopedLanguageTables() {
        for (std::size_t i = 0; i < kIds.size(); ++i) GetLanguage(kIds[i]) = std::move(m_saved[i]);
    }
    ScopedLanguageTables(const ScopedLanguageTables&) = delete;
    ScopedLanguageTables& operator=(const ScopedLanguageTables&) = delete;

private:
    static constexpr std::array<uint32_t, 4> kIds = {kLanguageKV, kLanguageRV3, kLanguageRV3C, kLanguageRV3X};
    std::array<RV3Language, 4> m_saved;
};
