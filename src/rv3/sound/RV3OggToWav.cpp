#include "rv3/sound/RV3OggToWav.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "base/RV3LittleEndian.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr int kDecodeBlock = 4096;
constexpr size_t kWriteBuffer = 1 << 18;
constexpr const char* kSource = "RV3SoundManager";

// Everything before the samples, with the sizes that depend on them left 0.
std::vector<uint8_t> CopyHeader(const std::string& comments, uint32_t channels, uint32_t rate) {
    const auto length = static_cast<uint32_t>(comments.size());
    const uint32_t pad = length & 1;
    std::vector<uint8_t> out;
    AppendOctets(out, "RIFF");
    AppendU32LE(out, 0);
    AppendOctets(out, "WAVE");
    AppendOctets(out, "list");
    AppendU32LE(out, 16 + length + pad);
    AppendOctets(out, "adtl");
    AppendOctets(out, "note");
    AppendU32LE(out, 4 + length);
    AppendU32LE(out, 0);
    AppendOctets(out, comments);
    if (pad) out.push_back(0);
    plat::audio::AppendPcmFormatChunk(out, channels, rate);
    AppendOctets(out, "data");
    AppendU32LE(out, 0);
    return out;
}

std::string CommentText(OggVorbis_File& vf) {
    std::string text;
    const vorbis_comment* comment = ov_comment(&vf, 0);
    if (!comment) return text;
    for (int i = 0; i < comment->comments; ++i) {
        text.append(comment->user_comments[i], static_cast<size_t>(comment->comment_lengths[i]));
        text.push_back('\n');
    }
    return text;
}

// The decoder, the copy under its temporary name, and the clean-up of both.
class Conversion {
public:
    Conversion(std::string ogg, std::string wav) : m_ogg(std::move(ogg)), m_wav(std::move(wav)), m_temporary(m_wav + ".part") {}
    ~Conversion() {
        if (m_open) ov_clear(&m_vf);
        if (m_copy) std::fclose(m_copy);
        if (!m_done) plat::fs::Current().RemoveFile(m_temporary);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool Open() {
        plat::fs::FileSystem& files = plat::fs::Current();
        std::FILE* file = files.Open(m_ogg, "rb");
        if (!file) return false;
        if (ov_open_callbacks(file, &m_vf, nullptr, 0, OV_CALLBACKS_DEFAULT) < 0) {
            std::fclose(file);
            Fail(m_ogg + " is not a valid ogg file.");
        }
        m_open = true;
        const size_t slash = m_wav.find_last_of("/\\");
        if (slash != std::string::npos && slash > 0) files.MakeFolder(m_wav.substr(0, slash));
        m_copy = files.Open(m_temporary, "wb");
        if (!m_copy) Fail("Could not open wav file '" + m_wav + "' for writing.");
        // A minute of sound is ten megabytes: written a decode block at a time it costs as much as decoding.
        // glibc sizes a buffer it allocates itself by the file system's block, whatever size is asked.
        m_buffer = std::make_unique<char[]>(kWriteBuffer);
        std::setvbuf(m_copy, m_buffer.get(), _IOFBF, kWriteBuffer);
        return true;
    }

    void Convert() {
        const vorbis_info* info = ov_info(&m_vf, 0);
        if (!info) Fail("Error found while decoding ogg vorbis file '" + m_ogg + "'.");
        const long rate = info->rate;
        const int channels = info->channels;
        const std::string comments = CommentText(m_vf);
        if (comments.empty())
            Fail("Ogg file does not contain comments. '" + m_ogg +
                 "'.\n\nOgg file should have the encoding date/time stored in the comments field.");
        const std::vector<uint8_t> header =
            CopyHeader(comments, static_cast<uint32_t>(channels), static_cast<uint32_t>(rate));
        Write(header.data(), header.size());
        uint64_t dataBytes = 0;
        char block[kDecodeBlock];
        for (;;) {
            int section = 0;
            const long read = ov_read(&m_vf, block, kDecodeBlock, 0, 2, 1, &section);
            if (read == 0) break;
            if (read < 0) Fail("Error found while decoding ogg vorbis file '" + m_ogg + "'.");
            const vorbis_info* current = ov_info(&m_vf, section);
            if (!current || current->rate != rate) Fail("Variable sample rate found in ogg file '" + m_ogg + "'.");
            // A changed channel count would be read as the first stream's frames.
            if (current->channels != channels) Fail("Variable channel count found in ogg file '" + m_ogg + "'.");
            Write(block, static_cast<size_t>(read));
            dataBytes += static_cast<uint64_t>(read);
        }
        const uint64_t fileBytes = header.size() + dataBytes;
        if (fileBytes > 0xFFFFFFFFull) Fail("Error found while decoding ogg vorbis file '" + m_ogg + "'.");
        PatchU32(static_cast<long>(header.size() - 4), static_cast<uint32_t>(dataBytes));
        PatchU32(4, static_cast<uint32_t>(fileBytes - 8));
        const bool closed = std::fclose(m_copy) == 0;
        m_copy = nullptr;
        if (!closed || !plat::fs::Current().Move(m_temporary, m_wav))
            Fail("Could not open wav file '" + m_wav + "' for writing.");
        m_done = true;
    }

private:
    [[noreturn]] void Fail(const std::string& message) { throw RV3Exception(message, kSource, __LINE__); }

    void Write(const void* bytes, size_t count) {
        if (std::fwrite(bytes, 1, count, m_copy) != count) Fail("Could not open wav file '" + m_wav + "' for writing.");
    }

    void PatchU32(long offset, uint32_t value) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        if (std::fseek(m_copy, offset, SEEK_SET) != 0) Fail("Could not open wav file '" + m_wav + "' for writing.");
        Write(bytes, 4);
    }

    std::string    m_ogg;
    std::string    m_wav;
    std::string    m_temporary;
    OggVorbis_File m_vf{};
    std::unique_ptr<char[]> m_buffer;
    bool           m_open = false;
    std::FILE*     m_copy = nullptr;
    bool           m_done = false;
};

}  // namespace

bool ConvertOggToWav(const std::wstring& oggPath, const std::wstring& wavPath, RV3SoundHost*) {
    Conversion conversion(ToUTF8(oggPath), ToUTF8(wavPath));
    if (!conversion.Open()) return false;
    conversion.Convert();
    return true;
}
