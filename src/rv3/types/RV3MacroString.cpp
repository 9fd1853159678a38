/*
 * Keeps a reference to a localized text with its arguments, and builds the final text on demand.
 * The setters look an argument up by name and exact type, update it in place if found and
 * otherwise append a new one, which refreshes the checksum. Assign compares the two checksums to
 * choose between replacing the whole argument list with clones and copying values one by one.
 * Expand fetches the text and substitutes the arguments in list order.
 */
#include "rv3/types/RV3MacroString.h"

#include <typeinfo>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

std::wstring ClassName(const RV3MacroArgumentBase& argument) {
    return ToWide(typeid(argument).name());
}

}  // namespace

RV3MacroString::RV3MacroString() = default;

RV3MacroString::RV3MacroString(std::wstring name, int32_t stringIndex, int32_t moduleId)
    : RV3MacroArgumentBase(std::move(name)), m_stringIndex(stringIndex), m_moduleId(moduleId) {}

// The new object starts with no arguments and checksum 0, so Assign clones other's arguments if it
// has any.
RV3MacroString::RV3MacroString(std::wstring name, const RV3MacroString& other)
    : RV3MacroArgumentBase(std::move(name)) {
    Assign(other);
}

RV3MacroString::RV3MacroString(const RV3MacroString& other) : RV3MacroString(other.m_name, other) {}

RV3MacroString& RV3MacroString::operator=(const RV3MacroString& other) {
    Assign(other);
    return *this;
}

RV3MacroString::~RV3MacroString() = default;

// Only the index decides whether arguments survive: going from index 5, module 1 to index 5,
// module 2 keeps them, while going to index 6 drops them.
void RV3MacroString::SetStringRef(int32_t stringIndex, int32_t moduleId) {
    if (stringIndex != m_stringIndex) {
        m_stringIndex = -1;
        m_moduleId = -1;
        ClearArguments();
    }
    m_stringIndex = stringIndex;
    m_moduleId = moduleId;
}

// The pointer itself is stored, so the characters must outlive every later expansion. The explicit
// template argument is needed: without it this overload would call itself.
void RV3MacroString::SetArgument(const std::wstring& name, const wchar_t* value) {
    SetArgument<const wchar_t*>(name, value);
}

void RV3MacroString::SetFloatArgument(const std::wstring& name, float value, int32_t decimals) {
    if (auto* argument = FindArgument<RV3MacroFloatArgument>(name))
        argument->Set(value, decimals);
    else
        AddArgument(std::make_unique<RV3MacroFloatArgument>(name, value, decimals));
}

void RV3MacroString::SetTextArgument(const std::wstring& name, int32_t stringIndex, int32_t moduleId) {
    if (auto* argument = FindArgument<RV3MacroString>(name))
        argument->SetStringRef(stringIndex, moduleId);
    else
        AddArgument(std::make_unique<RV3MacroString>(name, stringIndex, moduleId));
}

void RV3MacroString::SetMacroArgument(const std::wstring& name, const RV3MacroString& value) {
    // The copy is made first: value may be this macro string or one of its arguments.
    auto copy = std::make_unique<RV3MacroString>(name, value);
    if (auto* argument = FindArgument<RV3MacroString>(name))
        argument->Assign(*copy);
    else
        AddArgument(std::move(copy));
}

// The checksum must be reset with the list, because Assign rejects arguments with checksum 0 and
// takes 0 to mean an empty list.
void RV3MacroString::ClearArguments() {
    m_arguments.clear();
    m_checksum = 0;
}

// Erasing an argument of the wrong type leaves the checksum out of date, so a null result must be
// followed by AddArgument, as the callers here do. The replacement then goes to the end of the
// list, not to the old position.
RV3MacroArgumentBase* RV3MacroString::FindArgumentOfType(const std::wstring& name, const std::type_info& kind) {
    for (auto it = m_arguments.begin(); it != m_arguments.end(); ++it) {
        if ((*it)->Name() != name) continue;
        const RV3MacroArgumentBase& found = **it;
        // The type must match exactly because FindArgument casts the result with static_cast.
        if (typeid(found) == kind) return it->get();
        m_arguments.erase(it);
        return nullptr;
    }
    return nullptr;
}

void RV3MacroString::AddArgument(std::unique_ptr<RV3MacroArgumentBase> argument) {
    m_arguments.push_back(std::move(argument));
    UpdateChecksum();
}

// Each argument adds the sum of its name and type-name characters, times its 1-based position,
// times 100000, wrapping in 32 bits. Sums of 300 and 200 give 70,000,000, but 80,000,000 in the
// other order. Values play no part, so changing one needs no update. Type names depend on the
// compiler, so checksums are only comparable within one build.
void RV3MacroString::UpdateChecksum() {
    uint32_t checksum = 0;
    uint32_t position = 1;
    for (const auto& argument : m_arguments) {
        uint32_t sum = 0;
        for (const wchar_t unit : argument->Name()) sum += static_cast<uint32_t>(unit);
        const RV3MacroArgumentBase& held = *argument;
        for (const char* c = typeid(held).name(); *c != '\0'; ++c) sum += static_cast<unsigned char>(*c);
        checksum += sum * position * 100000u;
        ++position;
    }
    m_checksum = static_cast<int32_t>(checksum);
}

void RV3MacroString::Assign(const RV3MacroString& other) {
    // The reference is copied before the checks below, so it has already changed if one of them
    // throws.
    m_stringIndex = other.m_stringIndex;
    m_moduleId = other.m_moduleId;

    for (const RV3MacroString* side : {static_cast<const RV3MacroString*>(this), &other}) {
        if (!side->m_arguments.empty() && side->m_checksum == 0)
            RV3_THROW(RV3Exception,
                      FormatWString(L"MacroString with arguments should not have 0 checksum. (%s - %d)",
                                    side->m_name.c_str(), static_cast<int>(side->m_arguments.size())),
                      "RV3MacroString");
    }

    if (m_checksum != other.m_checksum) {
        // Cloned before anything is replaced: other may be one of this
        // string's own arguments.
        const int32_t checksum = other.m_checksum;
        std::vector<std::unique_ptr<RV3MacroArgumentBase>> clones;
        clones.reserve(other.m_arguments.size());
        for (const auto& argument : other.m_arguments) clones.push_back(argument->Clone());
        m_arguments = std::move(clones);
        // Replacing the list may have destroyed other, so the saved checksum is used here.
        m_checksum = checksum;
        return;
    }

    // Equal checksums do not prove equal shapes: one argument with sum 600 and two with sum 200
    // each (200 * 1 + 200 * 2) both give 60,000,000. Size, names and types are therefore compared
    // too.
    if (m_arguments.size() != other.m_arguments.size())
        RV3_THROW(RV3Exception,
                  FormatWString(L"Error copying MacroStrings. MacroStrings have different numbers of arguments. "
                                L"(%s - %d) (%s - %d)",
                                m_name.c_str(), static_cast<int>(m_arguments.size()), other.m_name.c_str(),
                                static_cast<int>(other.m_arguments.size())),
                  "RV3MacroString");

    // Pointers to this string's arguments stay valid on this path, unlike after the cloning above.
    // A nested macro string comes back through Assign for its own arguments.
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        RV3MacroArgumentBase& mine = *m_arguments[i];
        const RV3MacroArgumentBase& theirs = *other.m_arguments[i];
        if (mine.Name() != theirs.Name())
            RV3_THROW(RV3Exception,
                      FormatWString(L"Error copying MacroStrings. Arguments have different macro names. (%s / %s)",
                                    m_name.c_str(), other.m_name.c_str()),
                      "RV3MacroString");
        if (typeid(mine) != typeid(theirs))
            RV3_THROW(RV3Exception,
                      FormatWString(L"Error copying MacroStrings. Arguments have different types. (%s / %s)",
                                    ClassName(mine).c_str(), ClassName(theirs).c_str()),
                      "RV3MacroString");
        // Arguments keep their identity when only values change.
        if (&mine != &theirs) mine.Assign(theirs);
    }
}

std::wstring RV3MacroString::Expand() const {
    // An unset reference expands to nothing, even when arguments are present.
    if (m_stringIndex == -1) return std::wstring();

    std::wstring text;
    try {
        const RV3Language& table = GetLanguage(static_cast<uint32_t>(m_moduleId));
        text = LanguageEntryText(table.GetString(static_cast<uint32_t>(m_stringIndex)));
    } catch (const RV3Exception& e) {
        // Adds this macro's name to a failed lookup; errors from the arguments' ValueText below
        // are not wrapped here.
        RV3_THROW(RV3Exception,
                  FormatWString(L"Error expanding macro: %s\n%s", m_name.c_str(), e.WideMessage().c_str()),
                  "RV3MacroString");
    }
    // Order matters, as later arguments also act on text inserted by earlier ones. In "%A% wins",
    // with %A% = "%B%" and then %B% = "Red", the result is "Red wins"; in the other order "%B%"
    // would remain.
    for (const auto& argument : m_arguments) ReplaceAll(text, argument->Name(), argument->ValueText());
    return text;
}

// The macro's own name is not compared, and argument names count only through the checksum.
bool RV3MacroString::Equals(const RV3MacroArgumentBase& other) const {
    const auto* macro = dynamic_cast<const RV3MacroString*>(&other);
    if (macro == nullptr || macro->m_moduleId != m_moduleId || macro->m_stringIndex != m_stringIndex ||
        macro->m_arguments.size() != m_arguments.size() || macro->m_checksum != m_checksum)
        return false;
    // The sizes are known to match here, so one index serves both lists.
    for (std::size_t i = 0; i < m_arguments.size(); ++i)
        if (!m_arguments[i]->Equals(*macro->m_arguments[i])) return false;
    return true;
}

void RV3MacroString::Assign(const RV3MacroArgumentBase& other) {
    // The cast selects the RV3MacroString overload; without it this function would call itself.
    Assign(dynamic_cast<const RV3MacroString&>(other));
}

std::unique_ptr<RV3MacroArgumentBase> RV3MacroString::Clone() const {
    return std::make_unique<RV3MacroString>(m_name, *this);
}
