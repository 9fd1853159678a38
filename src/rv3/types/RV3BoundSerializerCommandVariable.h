#pragma once
// The variables of a brigade command: a map from a named variable type to a
// 12-byte union whose member in use (a float, an id, a point...) only the
// command code knows. The serializer never asks: it moves the union as three
// signed 32-bit words in memory order, bit for bit, so a float survives even
// the six-digit text form as the integer with the same bits.
//
//   <variable type="targetheight">1065353216 0 0</variable>
//
// The command's owner gives its union this leaf and its variable-type
// enumeration the vocabulary below:
//
//   template <>
//   class RV3BoundSerializer<KVEntityCommandType::KVCommandVariableData>
//       : public RV3BoundSerializerCommandVariable<KVEntityCommandType::KVCommandVariableData> {
//   public:
//       using RV3BoundSerializerCommandVariable::RV3BoundSerializerCommandVariable;
//   };
//   RV3_COMMAND_VARIABLE_NAMES(KVEntityCommandType::KVCommandVariableType);
//
// and binds the map with RV3SznMap (element "variable", key attribute "type").

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/xml/RV3XMLListType.h"

template <class U>
concept RV3CommandVariableWords = std::is_trivially_copyable_v<U> && sizeof(U) == 3 * sizeof(int32_t);

template <RV3CommandVariableWords U>
class RV3BoundSerializerCommandVariable : public RV3BoundSerializerBase<U> {
public:
    using RV3BoundSerializerBase<U>::RV3BoundSerializerBase;

    // Appends one list of the three words.
    void WriteXML(RV3XMLTree& tree) override {
        auto list = std::make_unique<RV3XMLIntList>();
        list->items.reserve(kWords);
        for (std::size_t i = 0; i < kWords; ++i) list->items.push_back(GetWord(i));
        tree.AddChild(list.release());
    }

    // Three items give the three words, stored in order; any other count
    // gives word 0 from the whole node and clears words 1 and 2. Content that
    // is not a data node leaves three zero words: the file gives no value.
    void ReadXML(const RV3XMLTree& tree) override {
        const RV3XMLDataAny* data = this->FirstData(tree);
        if (!data) {
            for (std::size_t i = 0; i < kWords; ++i) SetWord(i, 0);
            return;
        }
        if (data->Count() == kWords) {
            for (std::size_t i = 0; i < kWords; ++i) SetWord(i, data->GetInt(static_cast<uint32_t>(i)));
            return;
        }
        SetWord(0, data->GetInt());
        SetWord(1, 0);
        SetWord(2, 0);
    }

private:
    static constexpr std::size_t kWords = 3;

    int32_t GetWord(std::size_t index) const {
        int32_t word;
        std::memcpy(&word, reinterpret_cast<const unsigned char*>(this->m_value) + index * sizeof word, sizeof word);
        return word;
    }
    void SetWord(std::size_t index, int32_t word) {
        std::memcpy(reinterpret_cast<unsigned char*>(this->m_value) + index * sizeof word, &word, sizeof word);
    }
};

// The names of the command variable types, registered in ascending order of
// value, then any names the owner adds, with "unknown" (-1) last. Without
// additions, values 9 to 12 and 27 have no name.
#define RV3_COMMAND_VARIABLE_NAMES(Enum, ...)                                                                     \
    RV3_ENUM_NAMES(Enum, {"targetheight", static_cast<Enum>(0)}, {"targetalpha", static_cast<Enum>(1)},          \
                   {"dir", static_cast<Enum>(2)}, {"diroffset", static_cast<Enum>(3)},                          \
                   {"dragoffset", static_cast<Enum>(4)}, {"drag", static_cast<Enum>(5)},                        \
                   {"resizept", static_cast<Enum>(6)}, {"resizedir", static_cast<Enum>(7)},                     \
                   {"workdone", static_cast<Enum>(8)}, {"exitpt", static_cast<Enum>(13)},                       \
                   {"exitdir", static_cast<Enum>(14)}, {"exitwidth", static_cast<Enum>(15)},                    \
                   {"exitgate", static_cast<Enum>(16)}, {"watertrade", static_cast<Enum>(17)},                  \
                   {"startnodeid", static_cast<Enum>(18)}, {"endnodeid", static_cast<Enum>(19)},                \
                   {"siegelineloop", static_cast<Enum>(20)}, {"missiletarget", static_cast<Enum>(21)},          \
                   {"engagedenemy", static_cast<Enum>(22)}, {"waypoint", static_cast<Enum>(23)},                \
                   {"sprint", static_cast<Enum>(24)}, {"attemptedlanding", static_cast<Enum>(25)},              \
                   {"factionid", static_cast<Enum>(26)}, {"interrupt", static_cast<Enum>(28)},                  \
                   {"stopontargetrout", static_cast<Enum>(29)}, {"cargotype", static_cast<Enum>(30)},           \
                   {"cargoamount", static_cast<Enum>(31)}, {"loot", static_cast<Enum>(32)},                     \
                   {"campfireid", static_cast<Enum>(33)}, {"nodeid", static_cast<Enum>(34)},                    \
                   {"clickguipos", static_cast<Enum>(35)}, {"clickmappos", static_cast<Enum>(36)},              \
                   __VA_OPT__(__VA_ARGS__, ) {"unknown", static_cast<Enum>(-1)})
