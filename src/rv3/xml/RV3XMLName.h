#pragma once
// An element name that every tree carrying it can share: the readers give
// all elements of a document that have the same name one text, so a million
// "unit" elements hold one string between them. The text never changes once
// made; copies share it and count their holders on any thread.

#include <atomic>
#include <cstdint>
#include <string>

class RV3XMLName {
public:
    // The empty name.
    RV3XMLName() noexcept = default;
    // A name of its own holding text.
    explicit RV3XMLName(std::wstring text);
    RV3XMLName(const RV3XMLName& other) noexcept;
    RV3XMLName(RV3XMLName&& other) noexcept : shared(other.shared) { other.shared = nullptr; }
    RV3XMLName& operator=(const RV3XMLName& other) noexcept;
    RV3XMLName& operator=(RV3XMLName&& other) noexcept;
    ~RV3XMLName() { Release(); }

    // The text of the name.
    const std::wstring& Get() const noexcept { return shared ? shared->text : EmptyText(); }

private:
    struct Shared {
        std::atomic<std::uint32_t> holders;
        std::wstring               text;
    };
    static const std::wstring& EmptyText() noexcept;
    void Release() noexcept;

    Shared* shared = nullptr;  // null for the empty name
};
