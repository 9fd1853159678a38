// mkvideo: writes the Ogg Theora clips the video texture tests play, and
// small AVI clips of uncompressed frames.
//   mkvideo <folder>
//   mkvideo --avi <folder>
// Files written:
//   clip.ogv     64x48 coded frames (picture region 60x40 at 2,4), 4 frames
//                at 15 frames a second, each frame's samples distinct;
//   headers.ogv  the same stream headers and no frame at all;
// with --avi instead:
//   clip24.avi, clip32.avi  8x6 frames of 24 and 32 bits, 3 frames each,
//                every byte telling frame, pixel and channel apart (the
//                layout RV3AVITexture.h describes).
// The frames are lossy-coded, so tests compare against libtheora's own
// decode of the file, not against the samples written here.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool WritePage(std::FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}

// Sample (x, y) of a plane of frame `frame`; each plane and frame differs.
unsigned char Sample(int plane, int frame, int x, int y) {
    switch (plane) {
    case 0: return static_cast<unsigned char>(16 + ((x * 3 + y * 2 + frame * 50) % 220));
    case 1: return static_cast<unsigned char>(40 + frame * 30 + x);
    default: return static_cast<unsigned char>(200 - frame * 30 - y);
    }
}

bool WriteClip(const std::string& path, int frames) {
    th_info info;
    th_info_init(&info);
    info.frame_width = kWidth;
    info.frame_height = kHeight;
    info.pic_width = 60;
    info.pic_height = 40;
    info.pic_x = 2;
    info.pic_y = 4;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.fps_numerator = 15;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.quality = 63;
    info.target_bitrate = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder) return false;

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        th_encode_free(encoder);
        return false;
    }
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4b565631);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    bool ok = true;
    // The first header packet goes alone on the stream's first page.
    for (int first = 1; th_encode_flushheader(encoder, &comment, &packet) > 0; first = 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            while (ogg_stream_flush(&stream, &page) > 0) ok = ok && WritePage(out, page);
    }
    while (ogg_stream_flush(&stream, &page) > 0) ok = ok && WritePage(out, page);

    std::vector<unsigned char> planes[3];
    const int sizes[3][2] = {{kWidth, kHeight}, {kWidth / 2, kHeight / 2}, {kWidth / 2, kHeight / 2}};
    for (int frame = 0; frame < frames; ++frame) {
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; ++p) {
            planes[p].resize(static_cast<size_t>(sizes[p][0]) * sizes[p][1]);
            for (int y = 0; y < sizes[p][1]; ++y)
                for (int x = 0; x < sizes[p][0]; ++x)
                    planes[p][static_cast<size_t>(y) * sizes[p][0] + x] = Sample(p, frame, x, y);
            buffer[p].width = sizes[p][0];
            buffer[p].height = sizes[p][1];
            buffer[p].stride = sizes[p][0];
            buffer[p].data = planes[p].data();
        }
        ok = ok && th_encode_ycbcr_in(encoder, buffer) == 0;
        while (th_encode_packetout(encoder, frame == frames - 1, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            // One page per frame, so the clip spans several reads of the file.
            while (ogg_stream_flush(&stream, &page) > 0) ok = ok && WritePage(out, page);
        }
    }
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

std::string U32(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

// A chunk: id, size, data, and the pad byte an odd size needs.
std::string Chunk(const std::string& id, const std::string& data) {
    std::string bytes = id + U32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2) bytes.push_back('\0');
    return bytes;
}

std::string List(const std::string& type, const std::string& content) { return Chunk("LIST", type + content); }

bool WriteAvi(const std::string& path, uint32_t bitCount) {
    constexpr uint32_t kAviWidth = 8;
    constexpr uint32_t kAviHeight = 6;
    constexpr uint32_t kFrames = 3;
    std::string mainHeader(56, '\0');
    mainHeader.replace(16, 4, U32(kFrames));
    mainHeader.replace(32, 4, U32(kAviWidth));
    mainHeader.replace(36, 4, U32(kAviHeight));
    std::string format(40, '\0');
    format.replace(0, 4, U32(40));
    format.replace(4, 4, U32(kAviWidth));
    format.replace(8, 4, U32(kAviHeight));
    format[12] = 1;
    format[14] = static_cast<char>(bitCount);
    const std::string headers =
        Chunk("avih", mainHeader) + List("strl", Chunk("strh", std::string(56, '\0')) + Chunk("strf", format));
    std::string frames;
    const uint32_t frameBytes = kAviWidth * kAviHeight * (bitCount / 8);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        std::string pixels;
        for (uint32_t at = 0; at < frameBytes; ++at) pixels.push_back(static_cast<char>(frame * 80 + at));
        frames += Chunk("00db", pixels);
    }
    const std::string content = "AVI " + List("hdrl", headers) + List("movi", frames);
    const std::string bytes = "RIFF" + U32(static_cast<uint32_t>(content.size())) + content;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const bool avi = argc == 3 && std::string(argv[1]) == "--avi";
    if (argc != 2 && !avi) {
        std::fprintf(stderr, "usage: mkvideo [--avi] <folder>\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        std::fprintf(stderr, "mkvideo: cannot create the folder %s: %s\n", folder.c_str(), made.message().c_str());
        return 1;
    }
    const bool ok = avi ? WriteAvi(folder + "/clip24.avi", 24) && WriteAvi(folder + "/clip32.avi", 32)
                        : WriteClip(folder + "/clip.ogv", 4) && WriteClip(folder + "/headers.ogv", 0);
    if (!ok) std::fprintf(stderr, "mkvideo: could not write the clips into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
