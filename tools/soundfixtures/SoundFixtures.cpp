/*
 * Builds WAV and Ogg Vorbis files as byte vectors, and alters finished Ogg streams so that their
 * headers claim a length or rate the sound does not have. Tone makes interleaved samples that
 * PcmWave or EncodeOgg turn into a file. WAV files grow chunk by chunk in WaveBytes, whose outer
 * size is settled in Bytes. The two Declare functions find a page with PageStarts, overwrite its
 * bytes in place and then redo its checksum, since Ogg readers drop a page whose checksum fails.
 */
#include "SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/RV3LittleEndian.h"
#include "platform/fs/FileSystem.h"

namespace soundfix {

namespace {

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Where each page of an Ogg stream starts.
std::vector<size_t> PageStarts(const std::vector<uint8_t>& ogg) {
    std::vector<size_t> starts;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) break;
        size_t body = 0;
        // The body length is the sum of the segment table: a single segment of 30 puts the next
        // page 27 + 1 + 30 = 58 bytes further on.
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        starts.push_back(at);
        at += 27 + segments + body;
    }
    return starts;
}

void SetPageChecksum(std::vector<uint8_t>& ogg, size_t at) {
    const size_t segments = ogg[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
    ogg_page page;
    page.header = ogg.data() + at;
    page.header_len = static_cast<long>(27 + segments);
    page.body = ogg.data() + at + 27 + segments;
    page.body_len = static_cast<long>(body);
    // The checksum covers header and body, so this must come after the last change to either;
    // libogg writes the result into the header bytes in place.
    ogg_page_checksum_set(&page);
}

}  // namespace

std::vector<uint8_t> DeclareOggLength(std::vector<uint8_t> ogg, int64_t frames) {
    const std::vector<size_t> starts = PageStarts(ogg);
    if (starts.empty()) return ogg;
    const size_t last = starts.back();
    // The granule position is eight little-endian bytes from offset 6 of the page: 1000 is stored
    // as E8 03 and six zeros.
    for (int i = 0; i < 8; ++i) ogg[last + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(frames) >> (8 * i));
    SetPageChecksum(ogg, last);
    return ogg;
}

std::vector<uint8_t> DeclareOggRate(std::vector<uint8_t> ogg, uint32_t rate) {
    const std::vector<size_t> starts = PageStarts(ogg);
    if (starts.empty()) return ogg;
    // The identification packet: 0x01 "vorbis", version (4), channels (1), rate (4).
    const size_t body = starts.front() + 27 + ogg[starts.front() + 26];
    // The rate ends 16 bytes into the packet (1 + 6 + 4 + 1 + 4); a stream too short to hold it
    // comes back unchanged.
    if (body + 16 > ogg.size()) return ogg;
    for (int i = 0; i < 4; ++i) ogg[body + 12 + static_cast<size_t>(i)] = static_cast<uint8_t>(rate >> (8 * i));
    SetPageChecksum(ogg, starts.front());
    return ogg;
}

WaveBytes::WaveBytes() {
    AppendOctets(m_bytes, "RIFF");
    AppendU32LE(m_bytes, 0);
    AppendOctets(m_bytes, "WAVE");
}

WaveBytes& WaveBytes::Chunk(const char* id, const std::vector<uint8_t>& body, int64_t declaredSize) {
    AppendOctets(m_bytes, std::string_view(id, 4));
    // declaredSize changes only this field, while body and padding follow the real length, so a
    // chunk can claim more or less than it holds. Zero counts as a declared size.
    AppendU32LE(m_bytes, static_cast<uint32_t>(declaredSize >= 0 ? declaredSize : static_cast<int64_t>(body.size())));
    m_bytes.insert(m_bytes.end(), body.begin(), body.end());
    // The pad byte is not counted in the chunk's size: a 3-byte body says 3 and takes 4.
    if (body.size() & 1) m_bytes.push_back(0);
    return *this;
}

std::vector<uint8_t> WaveBytes::Bytes() const {
    std::vector<uint8_t> bytes = m_bytes;
    // A one-sample mono file from PcmWave has 12 + 24 + 10 = 46 bytes and stores 38 here. Patching
    // a copy lets more chunks be added afterwards.
    const auto size = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
}

std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size,
                                uint32_t channelMask) {
    std::vector<uint8_t> body;
    const auto align = static_cast<uint16_t>(channels * bits / 8);
    AppendU16LE(body, tag);
    AppendU16LE(body, channels);
    AppendU32LE(body, rate);
    AppendU32LE(body, rate * align);
    AppendU16LE(body, align);
    AppendU16LE(body, bits);
    // The 22 counts the extension after this field, 2 + 4 + 16 bytes, which brings the body to 40.
    // The tag is written as passed, so the caller picks one that suits the size.
    if (size >= 18) AppendU16LE(body, size >= 40 ? 22 : 0);
    if (size >= 40) {
        AppendU16LE(body, bits);
        AppendU32LE(body, channelMask);
        static const uint8_t kPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), kPcm, kPcm + 16);
    }
    body.resize(size, 0);
    return body;
}

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t s : samples) AppendU16LE(bytes, static_cast<uint16_t>(s));
    return bytes;
}

std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    return WaveBytes().Chunk("fmt ", FormatBody(1, channels, rate, 16)).Chunk("data", SampleBytes(samples)).Bytes();
}

std::vector<int16_t> Tone(uint16_t channels, uint32_t rate, double seconds, double hertz, double amplitude) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * hertz * static_cast<double>(f) / rate);
        for (uint16_t c = 0; c < channels; ++c) samples[f * channels + c] = static_cast<int16_t>(std::lround(v));
    }
    return samples;
}

std::vector<uint8_t> EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                               const std::vector<std::string>& comments, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    std::vector<uint8_t> out;
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& text : comments) vorbis_comment_add(&comment, text.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    // Vorbis needs its three header packets in this order, and the flush after them makes the
    // sound start on a fresh page.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

    const size_t frames = samples.size() / channels;
    constexpr size_t kStep = 1024;
    for (size_t at = 0;; at += kStep) {
        // The test comes first because frames - at would wrap once at passes the end. 2500 frames
        // go in as 1024, 1024, 452 and then 0.
        const size_t count = at < frames ? std::min(kStep, frames - at) : 0;
        if (count) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f)
                for (uint16_t c = 0; c < channels; ++c)
                    buffer[c][f] = static_cast<float>(samples[(at + f) * channels + c]) / 32768.0f;
        }
        // A count of 0 tells the encoder that the sound has ended, and the loop below then drains
        // what it held back; that is why the break comes only after it.
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
            }
        }
        if (!count) break;
    }
    while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);
    // The block and dsp states refer to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace soundfix
