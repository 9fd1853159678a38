#include "game/scripts/KVSoundScripts.h"

#include <array>
#include <string_view>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3StringRef.h"

template class RV3BoundSerializerBase<SoundScripts::SoundEngine>;
template class RV3BoundSerializerBase<KVNameClass>;

namespace {

// By value; "master" is read as the first channel, which writes as "all".
constexpr std::array<std::wstring_view, 6> kChannelNames = {L"all", L"music", L"objects", L"atmos", L"gui", L"cutscene"};

[[noreturn]] void ThrowUnknownChannel() {
    RV3_THROW(RV3ScriptException, std::wstring(L"Unnown Sound Engine"), "KVSoundScripts");
}

}  // namespace

namespace SoundScripts {

SoundEngine SoundEngineFromString(const std::wstring& text) {
    if (text == L"master") return kAll;
    for (std::size_t value = 0; value < kChannelNames.size(); ++value)
        if (text == kChannelNames[value]) return static_cast<SoundEngine>(value);
    ThrowUnknownChannel();
}

std::wstring SoundEngineToString(SoundEngine value) {
    if (value < 0 || static_cast<std::size_t>(value) >= kChannelNames.size()) ThrowUnknownChannel();
    return std::wstring(kChannelNames[static_cast<std::size_t>(value)]);
}

}  // namespace SoundScripts

void RV3BoundSerializer<SoundScripts::SoundEngine>::ToString(std::wstring& out) {
    out = SoundScripts::SoundEngineToString(*m_value);
}

void RV3BoundSerializer<SoundScripts::SoundEngine>::FromString(const RV3StringRef& text) {
    *m_value = SoundScripts::SoundEngineFromString(std::wstring(text.Get()));
}

void RV3BoundSerializer<KVNameClass>::WriteParam(std::wstring& line) {
    line += *m_value == kNameClassName ? L" name" : L" class";
}

void RV3BoundSerializer<KVNameClass>::ReadParam(RV3ParamList& params) {
    const RV3ParamList::Mark mark = params.GetMark();
    try {
        std::wstring word;
        MakeBoundSerializer(&word).ReadParamNotify(params);
        if (word == L"name") {
            *m_value = kNameClassName;
        } else if (word == L"class") {
            *m_value = kNameClassClass;
        } else {
            RV3_THROW(RV3Exception, std::wstring(L"Neither name nor class specified."), "KVSoundScripts");
        }
    } catch (const RV3Exception&) {
        params.Restore(mark);
        if (!TakeDefault()) throw;
    }
}
