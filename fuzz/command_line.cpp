// The program's command line, split into the program path and its items.
// Every split must stay within the input; a line without double quotes must
// give back, after the path, exactly its space-separated words. The items
// are then read as the program reads its arguments: each one that is UTF-8
// becomes wide text that writes back to the same bytes, and the first one
// that is not is refused by its position.

#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "base/RV3UTF8.h"
#include "rv3/win32/RV3DiskHelpers.h"

namespace {

// The words of a text separated by runs of spaces, joined by one space.
std::string CollapsedWords(const std::string& text) {
    std::string out;
    bool space = true;
    for (const char c : text) {
        if (c == ' ') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        out += c;
        space = false;
    }
    return out;
}

void CheckArguments(const std::vector<std::string>& items) {
    std::vector<const char*> values;
    for (const std::string& item : items) values.push_back(item.c_str());
    std::vector<std::wstring> arguments;
    std::wstring refusal;
    const bool read = ReadProgramArguments(static_cast<int>(values.size()), values.data(), arguments, refusal);
    if (read != refusal.empty()) fuzz::Fail("a refusal without a reason, or a reason without a refusal");
    if (read && arguments.size() != items.size()) fuzz::Fail("arguments were lost");
    if (!read && refusal != L"Argument " + std::to_wstring(arguments.size()) + L" of the command line is not valid UTF-8.")
        fuzz::Fail("the refusal does not name the first argument that is not UTF-8");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // An item with a zero byte reaches the program cut short, as argv would hold it.
        if (RV3StandardUTF8(arguments[i]) != items[i].c_str()) fuzz::Fail("an argument does not write back to its bytes");
    }
}

}  // namespace

int FuzzCommandLine(const uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> items;
    SplitCommandLine(line, items);

    if (line.empty() != items.empty()) fuzz::Fail("an empty line and only an empty line gives no items");
    std::size_t characters = 0;
    for (const std::string& item : items) characters += item.size();
    if (characters > line.size()) fuzz::Fail("the items hold more than the line");
    CheckArguments(items);

    if (items.empty() || line.find('"') != std::string::npos) return 0;
    const std::string& path = items.front();
    if (line.compare(0, path.size(), path) != 0) fuzz::Fail("an unquoted program path is not where the line begins");
    std::string rest;
    for (std::size_t i = 1; i < items.size(); ++i) rest += (i > 1 ? " " : "") + items[i];
    const std::string after = path.size() < line.size() ? line.substr(path.size() + 1) : std::string();
    if (rest != CollapsedWords(after)) fuzz::Fail("the items after the path are not the line's words");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCommandLine(data, size); }
#endif
