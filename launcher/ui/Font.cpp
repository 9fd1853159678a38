#include "ui/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "rv3/gui/text/RV3FreeTypeLibrary.h"

namespace ui {

namespace {

// A button tries up to 25 heights of one face for each of its pictures: the
// file is read once per process and shared by every font made from it.
std::shared_ptr<const std::string> FontFileBytes(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const std::string>> files;
    std::lock_guard<std::mutex> guard(lock);
    auto found = files.find(path);
    if (found != files.end()) return found->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    files.emplace(path, bytes);
    return bytes;
}

std::vector<std::wstring> SplitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (c == L' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace

Font::Font(const std::string& path, int32_t cellHeight) : cellHeight_(cellHeight) {
    bytes_ = FontFileBytes(path);
    if (!bytes_ || cellHeight <= 0) return;
    FT_Library library = RV3FreeTypeLibrary::Instance().Get();
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes_->data()),
                           static_cast<FT_Long>(bytes_->size()), 0, &face_) != 0) {
        face_ = nullptr;
        return;
    }
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = static_cast<FT_Long>(cellHeight) * 64;
    if (FT_Request_Size(face_, &request) != 0) {
        FT_Done_Face(face_);
        face_ = nullptr;
        return;
    }
    ascender_ = static_cast<int32_t>((face_->size->metrics.ascender + 63) >> 6);
    const int32_t descender = static_cast<int32_t>((-face_->size->metrics.descender + 63) >> 6);
    lineHeight_ = ascender_ + descender;
}

Font::~Font() {
    if (face_) FT_Done_Face(face_);
}

TextSize Font::Measure(const std::wstring& text) const {
    if (!face_) return {};
    int32_t width = 0;
    for (wchar_t c : text) {
        if (c == L'\n' || c == L'\r') continue;
        if (FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) != 0) continue;
        width += static_cast<int32_t>((face_->glyph->advance.x + 32) >> 6);
    }
    return {width, lineHeight_};
}

void Font::DrawLine(Canvas& canvas, const std::wstring& line, int32_t x, int32_t top, uint32_t rgb) const {
    const int32_t baseline = top + ascender_;
    const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    for (wchar_t c : line) {
        if (FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face_->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int32_t left = x + glyph->bitmap_left, rowTop = baseline - glyph->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            for (uint32_t column = 0; column < bitmap.width; ++column) {
                const uint32_t coverage = bitmap.buffer[row * static_cast<uint32_t>(bitmap.pitch) + column];
                if (coverage == 0) continue;
                const int32_t px = left + static_cast<int32_t>(column), py = rowTop + static_cast<int32_t>(row);
                if (px < 0 || py < 0 || px >= static_cast<int32_t>(canvas.Width()) ||
                    py >= static_cast<int32_t>(canvas.Height()))
                    continue;
                const uint32_t old = canvas.Pixel(px, py);
                auto mix = [coverage](uint32_t to, uint32_t from) {
                    return (to * coverage + from * (255 - coverage) + 127) / 255;
                };
                const uint32_t r = mix(red, (old >> 16) & 0xFF), g = mix(green, (old >> 8) & 0xFF),
                               b = mix(blue, old & 0xFF);
                canvas.SetPixel(px, py, (old & 0xFF000000u) | (r << 16) | (g << 8) | b);
            }
        }
        x += static_cast<int32_t>((glyph->advance.x + 32) >> 6);
    }
}

void Font::Draw(Canvas& canvas, const std::wstring& text, const Rect& rect, uint32_t format, uint32_t rgb) const {
    if (!face_) return;
    std::vector<std::wstring> lines;
    if ((format & DT_SINGLELINE) != 0) {
        lines.push_back(text);
    } else {
        std::wstringstream paragraphs(text);
        std::wstring paragraph;
        while (std::getline(paragraphs, paragraph, L'\n')) {
            if ((format & DT_WORDBREAK) == 0) {
                lines.push_back(paragraph);
                continue;
            }
            std::wstring line;
            for (const std::wstring& word : SplitWords(paragraph)) {
                const std::wstring longer = line.empty() ? word : line + L" " + word;
                if (!line.empty() && Measure(longer).width > rect.Width()) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = longer;
                }
            }
            lines.push_back(line);
        }
    }
    int32_t top = rect.top;
    if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0)
        top = rect.top + (rect.Height() - lineHeight_) / 2;
    for (const std::wstring& line : lines) {
        const int32_t width = Measure(line).width;
        const int32_t x = (format & DT_CENTER) != 0 ? rect.left + (rect.Width() - width) / 2 : rect.left;
        DrawLine(canvas, line, x, top, rgb);
        top += lineHeight_;
    }
}

}  // namespace ui
