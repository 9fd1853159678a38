#include "rv3/sound/RV3OggToWav.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "base/RV3LittleEndian.h"
#include "platform/audio/Audio.h"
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

// Whether the sound layer plays 16-bit samples of this shape; rate and
// channels as a stream declares them, unchecked.
bool IsPlayable(long rate, int channels) {
    if (rate <= 0 || rate > kMaxWaveCopyRate || channels <= 0 || channels > 0xFFFF) return false;
    plat::audio::BufferDesc desc;
    desc.format.formatTag = plat::audio::WAVE_FORMAT_PCM;
    desc.format.channels = static_cast<uint16_t>(channels);
    desc.format.samplesPerSec = static_cast<uint32_t>(rate);
    desc.format.bitsPerSample = 16;
    desc.format.blockAlign = static_cast<uint16_t>(channels * 2);
    desc.format.avgBytesPerSec = static_cast<uint32_t>(rate) * desc.format.blockAlign;
    desc.bufferBytes = desc.format.blockAlign;
    return plat::audio::IsPlayableFormat(desc);
}

// The decoder, the copy under its temporary name, and the clean-up of both.
class Conversion {
public:
    Conversion(std::string ogg, std::string wav) : m_ogg(std::move(ogg)), m_wav(std::move(wav)) {}
    ~Conversion() {
        if (m_open) ov_clear(&m_vf);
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
        CheckStreams(rate, channels);
        const std::vector<uint8_t> header =
            CopyHeader(comments, static_cast<uint32_t>(channels), static_cast<uint32_t>(rate));
        CheckDeclaredLength(header.size(), channels);
        CreateCopy();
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
            dataBytes += static_cast<uint64_t>(read);
            // The declared length is the stream's own word; the samples decoded are counted too.
            if (header.size() + dataBytes > kMaxWaveCopyBytes) FailTooLong(header.size() + dataBytes);
            Write(block, static_cast<size_t>(read));
        }
        PatchU32(static_cast<long>(header.size() - 4), static_cast<uint32_t>(dataBytes));
        PatchU32(4, static_cast<uint32_t>(header.size() + dataBytes - 8));
        if (!m_copy->Commit()) FailWriting(m_copy->Error());
    }

private:
    [[noreturn]] void Fail(const std::string& message) { throw RV3Exception(message, kSource, __LINE__); }

    [[noreturn]] void FailWriting(const std::string& reason) {
        Fail("Could not open wav file '" + m_wav + "' for writing." + (reason.empty() ? "" : " " + reason + "."));
    }

    [[noreturn]] void FailTooLong(uint64_t bytes) {
        Fail("The wave copy of ogg file '" + m_ogg + "' would take " + std::to_string(bytes) +
             " bytes, more than the " + std::to_string(kMaxWaveCopyBytes) + " bytes (256 MiB) a wave copy may take.");
    }

    // Every stream of a chained file is looked at before a byte is written:
    // a change of rate or channels, or a shape the sound layer cannot play,
    // refuses the file whole.
    void CheckStreams(long rate, int channels) {
        const long streams = ov_streams(&m_vf);
        for (long i = 0; i < streams; ++i) {
            const vorbis_info* each = ov_info(&m_vf, static_cast<int>(i));
            if (!each || each->rate != rate) Fail("Variable sample rate found in ogg file '" + m_ogg + "'.");
            if (each->channels != channels) Fail("Variable channel count found in ogg file '" + m_ogg + "'.");
        }
        if (!IsPlayable(rate, channels))
            Fail("Ogg file '" + m_ogg + "' has " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                 " samples a second: the sound layer plays 1 to 8 channels at up to " +
                 std::to_string(kMaxWaveCopyRate) + " samples a second.");
    }

    // A small file may declare hours of sound: the copy's size is known from
    // the declared length before anything is written.
    void CheckDeclaredLength(size_t headerBytes, int channels) {
        const ogg_int64_t frames = ov_pcm_total(&m_vf, -1);
        if (frames < 0) Fail("The length of ogg file '" + m_ogg + "' cannot be told.");
        const uint64_t frameBytes = 2u * static_cast<uint64_t>(channels);
        const uint64_t declared = static_cast<uint64_t>(frames);
        if (headerBytes <= kMaxWaveCopyBytes && declared <= (kMaxWaveCopyBytes - headerBytes) / frameBytes) return;
        const uint64_t most = std::numeric_limits<uint64_t>::max();
        FailTooLong(declared > (most - headerBytes) / frameBytes ? most : headerBytes + declared * frameBytes);
    }

    void CreateCopy() {
        plat::fs::FileSystem& files = plat::fs::Current();
        const size_t slash = m_wav.find_last_of("/\\");
        if (slash != std::string::npos && slash > 0) files.MakeFolder(m_wav.substr(0, slash));
        m_copy = std::make_unique<plat::fs::ReplacingFile>(files, m_wav);
        if (!m_copy->File()) FailWriting(m_copy->Error());
        // A minute of sound is ten megabytes: written a decode block at a time it costs as much as decoding.
        // glibc sizes a buffer it allocates itself by the file system's block, whatever size is asked.
        m_buffer = std::make_unique<char[]>(kWriteBuffer);
        std::setvbuf(m_copy->File(), m_buffer.get(), _IOFBF, kWriteBuffer);
    }

    void Write(const void* bytes, size_t count) {
        if (std::fwrite(bytes, 1, count, m_copy->File()) != count) {
            m_copy->Failed();
            FailWriting(m_copy->Error());
        }
    }

    void PatchU32(long offset, uint32_t value) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        if (std::fseek(m_copy->File(), offset, SEEK_SET) != 0) {
            m_copy->Failed();
            FailWriting(m_copy->Error());
        }
        Write(bytes, 4);
    }

    std::string    m_ogg;
    std::string    m_wav;
    OggVorbis_File m_vf{};
    bool           m_open = false;
    // Declared before the copy, whose stream writes through it until the copy is gone.
    std::unique_ptr<char[]>                  m_buffer;
    std::unique_ptr<plat::fs::ReplacingFile> m_copy;
};

}  // namespace

bool ConvertOggToWav(const std::wstring& oggPath, const std::wstring& wavPath, RV3SoundHost*) {
    Conversion conversion(ToUTF8(oggPath), ToUTF8(wavPath));
    if (!conversion.Open()) return false;
    conversion.Convert();
    return true;
}
