#pragma once
// Binds a key field to the serializer family as the text a lookup object
// gives for it: before a write the temporary becomes the key's text, after a
// read the field becomes the key of the text read. The game saves string
// table indices this way, as the entries' key names, never as numbers:
//
//   RV3Serializer<std::string>().BindProperty(MakeFactorySerializer<std::string>(
//       &GetLanguage(kLanguageKV), &RV3Language::GetName, &RV3Language::GetIndex, &m_titleIndex))
//       .WriteElementNotify(L"title", tree);
//
// Index 0 travels as the empty text and back. A text the lookup does not know
// raises the lookup's error before the field is touched.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "rv3/types/RV3PropertySerializer.h"

template <class T, class C, class K, class TextOf, class KeyOf>
class RV3FactorySerializer final : public RV3PropertySerializerBase<T, C> {
public:
    RV3FactorySerializer(const C* object, TextOf textOf, KeyOf keyOf, K* key)
        : m_object(object), m_textOf(textOf), m_keyOf(keyOf), m_key(key) {}

    void BeforeWrite() override { this->value = std::invoke(m_textOf, *m_object, *m_key); }
    void AfterRead() override { *m_key = std::invoke(m_keyOf, *m_object, std::as_const(this->value)); }

private:
    const C* m_object;  // not owned
    TextOf   m_textOf;
    KeyOf    m_keyOf;
    K*       m_key;  // the field, in the object being serialized
};

// A new keyed binder for one field operation; hand it to BindProperty.
template <class T, class C, class K, class TextOf, class KeyOf>
std::unique_ptr<RV3FactorySerializer<T, C, K, TextOf, KeyOf>> MakeFactorySerializer(const C* object, TextOf textOf,
                                                                                      KeyOf keyOf, K* key) {
    static_assert(std::is_convertible_v<std::invoke_result_t<TextOf, const C&, const K&>, T>, "text of a key");
    static_assert(std::is_convertible_v<std::invoke_result_t<KeyOf, const C&, const T&>, K>, "key of a text");
    return std::make_unique<RV3FactorySerializer<T, C, K, TextOf, KeyOf>>(object, textOf, keyOf, key);
}
