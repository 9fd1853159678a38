/*
 * Turns the bytes of a string file into key/value entries, one for each call to Next, which pulls
 * its lines through NextLine from one shared position. A block value takes its lines from that
 * same position, so the following call resumes after the terminator.
 */
#include "rv3/core/RV3LanguageFileReader.h"

#include <cstdio>

#include "platform/fs/FileSystem.h"

RV3LanguageFileReader::RV3LanguageFileReader(const std::string& bytes) : m_bytes(bytes) {}

bool RV3LanguageFileReader::Next(std::string& key, std::string& value) {
    std::string line;
    while (NextLine(line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        key.assign(line, 0, equals);
        value.assign(line, equals + 1);
        if (value.size() <= 2 || value.compare(0, 2, "<<") != 0) return true;

        const std::string terminator = value.substr(2);
        value.clear();
        // An empty value does not show that no line was read yet: a block holding a blank line and
        // then "x" must give a line feed and "x", not "x" alone.
        bool first = true;
        while (NextLine(line) && line != terminator) {
            if (!first) value.push_back('\n');
            value += line;
            first = false;
        }
        return true;
    }
    return false;
}

bool RV3LanguageFileReader::NextLine(std::string& line) {
    // After a last line without a line feed the position stands one past the size, so equality
    // would not do here.
    if (m_position >= m_bytes.size()) return false;
    std::size_t end = m_bytes.find('\n', m_position);
    if (end == std::string::npos) end = m_bytes.size();
    line.assign(m_bytes, m_position, end - m_position);
    m_position = end + 1;
    return true;
}

bool RV3LanguageFileReader::ReadWholeFile(const std::string& path, std::string& bytes) {
    std::FILE* file = plat::fs::Current().Open(path, "rb");
    if (file == nullptr) return false;
    bytes.clear();
    char buffer[16384];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}
