// mkvideo: writes the Ogg Theora clips the video texture tests play.
//   mkvideo <folder>
// Files written:
//   clip.ogv     64x48 coded frames (picture region 60x40 at 2,4), 4 frames
//                at 15 frames a second, each frame's samples distinct;
//   headers.ogv  the same stream headers and no frame at all.
// The frames are lossy-coded, so tests compare against libtheora's own
// decode of the file, not against the samples written here.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkvideo <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = WriteClip(folder + "/clip.ogv", 4) && WriteClip(folder + "/headers.ogv", 0);
    if (!ok) std::fprintf(stderr, "mkvideo: could not write the clips into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
