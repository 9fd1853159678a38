/*
 * Holds the fixed name lists of the engine's three string tables and hands each out, with its
 * index pairs and file path, as one constant record. The loader walks these records and for each
 * registers the names, then the pairs, and then loads the file. Pairs address names by position,
 * so a list and its pairs have to change together.
 */
#include "rv3/core/RV3LanguageModule.h"

#include "rv3/core/RV3Language.h"

namespace {

const char* const kCoreNames[] = {
    "HACK", "StringIndexNotFound", "StringNameWithIndexNotFound", "StringNotFound", "HACK::HACK",
};
// The members run compound, owner, field, so this makes owner 1 and field 1, both "HACK", lead to
// name 5, "HACK::HACK". The loader passes the same numbers on with owner and field first.
const RV3LanguagePair kCorePairs[] = {{5, 1, 1}};

const char* const kEngineNames[] = {
    "CRCDoesntMatch",
    "ConsoleEchoCommand",
    "ConsoleExceptionErrorParsing",
    "ConsoleWelcomeMessage",
    "DirectXCantCreate",
    "DirectXDeviceLost",
    "DirectXErrorDetails",
    "DirectXInvalidCall",
    "DirectXNotAvailable",
    "DirectXOutOfMemory",
    "DirectXUnknownError",
    "EnumNotFoundNum",
    "EnumNotFoundString",
    "ErrorCaption",
    "ErrorSpriteGroupCache",
    "HACK",
    "InputAxisFormat",
    "InputAxisJoiner",
    "InputAxisNegative",
    "InputAxisPositive",
    "InputAxisUnknown",
    "InputBindingFormat",
    "InputBindingHold",
    "InputBindingJoiner",
    "InputBindingUnbound",
    "InputBodyJoiner",
    "InputButtonDoubleClick",
    "InputButtonFormat",
    "InputButtonHatDown",
    "InputButtonHatLeft",
    "InputButtonHatRight",
    "InputButtonHatUp",
    "InputButtonJoiner",
    "InputButtonUnknown",
    "InputCharCallbackExists",
    "InputDeviceController",
    "InputDeviceKeyboard",
    "InputDeviceMouse",
    "InvalidAxisID",
    "LangSuffix",
    "MessageBoxButtons",
    "NoFileTextureParam",
    "ScriptDebugOff",
    "ScriptDebugOn",
    "ScriptDialogExceptionCouldNotCreate",
    "ScriptExceptionCouldNotOpen",
    "ScriptExceptionErrorOnLine",
    "ScriptExceptionGameNotInitialized",
    "ScriptExceptionUnknownCommand",
    "ScriptSetHistoryExceptionTooSmall",
    "UnexpectedEndOfParams",
    "UnknownException",
    "UnnamedMatrixParam",
    "UnnamedTextureParam",
    "HACK::HACK",
    // The console asks for its text of a failure without text by this name.
    "RV3Strings",
    "RV3Strings::UnknownException",
};
// Counting from 1, "HACK" is 16, "UnknownException" 52, "RV3Strings" 56, and the compound names
// are 55 and 57. A name inserted above one of these shifts its number, so new names go at the end
// or the pairs are renumbered.
const RV3LanguagePair kEnginePairs[] = {{55, 16, 16}, {57, 56, 52}};

const char* const kXMLNames[] = {
    "HACK",
    "XMLCannotIterateEmptyTree",
    "XMLChildIsNotCDATA",
    "XMLErrorAtChar",
    "XMLErrorInFile",
    "XMLErrorInvalidReference",
    "XMLInvalidChar",
    "XMLInvalidCharSequence",
    "XMLSecondTagFoundAfterRoot",
    "XMLTagMismatch",
    "XMLTooManyChildrenForCDATA",
    "XMLUnexpectedBOM",
    "XMLUnexpectedEOSCDATA",
    "XMLUnexpectedEOSComment",
    "XMLUnexpectedEOSDoctype",
    "XMLUnexpectedEOSPI",
    "HACK::HACK",
};
const RV3LanguagePair kXMLPairs[] = {{17, 1, 1}};

}  // namespace

// The record is built on the first call and lives until the program ends. Its spans only view the
// arrays above, which last as long, so callers may keep the reference.
const RV3LanguageModule& RV3CoreLanguageModule() {
    static const RV3LanguageModule module{kLanguageRV3C, kCoreNames, kCorePairs,
                                          "Resources/Entities/rv3corestrings.str"};
    return module;
}

const RV3LanguageModule& RV3EngineLanguageModule() {
    static const RV3LanguageModule module{kLanguageRV3, kEngineNames, kEnginePairs,
                                          "Resources/Entities/rv3strings.str"};
    return module;
}

const RV3LanguageModule& RV3XMLLanguageModule() {
    static const RV3LanguageModule module{kLanguageRV3X, kXMLNames, kXMLPairs,
                                          "Resources/Entities/rv3xmlstrings.str"};
    return module;
}
