// Lossless and JPEG bitmaps into premultiplied pixels.
#include <zlib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "player/ByteReader.h"
#include "player/CharacterReader.h"
#include "player/PlayerError.h"

namespace {

// Upper bound on width times height for both lossless and JPEG images, 64 × 2^20 = 67,108,864
// pixels; any larger size fails before a buffer is sized from it.
constexpr uint64_t kMaxPixels = 64ull << 20;

// Inflates exactly `size` bytes; false when the data is damaged or short.
bool InflateExactly(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t size) {
    // The buffer is sized to `size` and zlib writes straight into it. Success needs every byte of
    // it filled, and compressed data left over past that point is ignored.
    out.assign(size, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(size);
    const int rc = inflate(&z, Z_FINISH);
    const bool complete = z.avail_out == 0;
    inflateEnd(&z);
    return complete && (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR);
}

// Scales each colour channel by a/255 with rounding, and full alpha skips the arithmetic. For a =
// 128 and r = 200: (200·128 + 127) / 255 = 100.
uint32_t Premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    if (a == 255) {
        return 0xFF000000u | r << 16 | g << 8 | b;
    }
    auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | pm(r) << 16 | pm(g) << 8 | pm(b);
}

void CheckSize(CByteReader& in, int w, int h) {
    // The product is taken in 64 bits so that 65535 × 65535 cannot overflow.
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > kMaxPixels) {
        in.Fail("bitmap size " + std::to_string(w) + " x " + std::to_string(h) + " is not usable");
    }
}

// The error manager must stay the first member: OnJpegError casts the library's err pointer back
// to this struct to reach the jump buffer and the message.
struct SJpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the library's message, then jumps back to the setjmp in DecodeJpeg instead of letting
// the library exit.
void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<SJpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
void OnJpegMessage(j_common_ptr, int) {}

// JPEG data may start with an erroneous end-and-start marker pair, and its tables may sit in
// a stream of their own before the image: both are dropped so that one stream remains.
std::vector<uint8_t> CleanJpeg(std::span<const uint8_t> data) {
    // Works on a copy so the caller's span is untouched. The leading pair is removed first, and
    // then only the first pair found from index 2 onward is removed, which joins a tables stream
    // to the image stream.
    std::vector<uint8_t> out(data.begin(), data.end());
    if (out.size() >= 4 && out[0] == 0xFF && out[1] == 0xD9 && out[2] == 0xFF && out[3] == 0xD8) {
        out.erase(out.begin(), out.begin() + 4);
    }
    for (size_t i = 2; i + 3 < out.size(); ++i) {
        if (out[i] == 0xFF && out[i + 1] == 0xD9 && out[i + 2] == 0xFF && out[i + 3] == 0xD8) {
            out.erase(out.begin() + static_cast<ptrdiff_t>(i),
                      out.begin() + static_cast<ptrdiff_t>(i + 4));
            break;
        }
    }
    return out;
}

// Decodes into straight RGB rows; runs without C++ objects that need unwinding, since the
// library's errors return by long jump.
bool DecodeJpeg(const std::vector<uint8_t>& data, int& width, int& height,
                std::vector<uint8_t>& rgb, std::string& error) {
    jpeg_decompress_struct info;
    SJpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.emit_message = OnJpegMessage;
    // Any later library error resumes here with a nonzero return, and the decompressor is
    // destroyed with its message passed back.
    if (setjmp(err.jump)) {
        error = err.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // RGB output gives three bytes per pixel, which the row sizing below relies on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 ||
        uint64_t(info.output_width) * info.output_height > kMaxPixels) {
        std::strcpy(err.message, "image size not usable");
        jpeg_destroy_decompress(&info);
        error = err.message;
        return false;
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    rgb.resize(size_t(width) * size_t(height) * 3);
    // One scanline per call, written straight into its place in `rgb`.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

// The format byte picks the layout, and width and height are checked before any pixel storage is
// allocated. Every format reads the rest of the tag as zlib data.
SBitmap ReadLossless(CByteReader& in, bool alpha) {
    const uint8_t format = in.U8();
    SBitmap bm;
    bm.width = in.U16();
    bm.height = in.U16();
    CheckSize(in, bm.width, bm.height);
    const size_t w = size_t(bm.width), h = size_t(bm.height);
    bm.pixels.resize(w * h);
    std::vector<uint8_t> raw;
    if (format == 3) {
        // Stored as count minus one, so 1 to 256 entries.
        const size_t colors = size_t(in.U8()) + 1;
        const size_t entry = alpha ? 4 : 3;
        // Index rows are padded to four bytes: a width of 5 gives a stride of 8.
        const size_t stride = (w + 3) & ~size_t(3);
        if (!InflateExactly(in.Rest(), raw, colors * entry + stride * h)) {
            in.Fail("colour-mapped bitmap data is damaged or short");
        }
        // 256 entries so that any 8-bit index is in range; an index past the stored colours gives
        // 0, transparent black.
        std::vector<uint32_t> table(256, 0);
        for (size_t i = 0; i < colors; ++i) {
            const uint8_t* c = &raw[i * entry];
            // Lossless2 tables hold premultiplied colours already.
            table[i] = alpha ? uint32_t(c[3]) << 24 | c[0] << 16 | c[1] << 8 | c[2]
                             : Premultiply(255, c[0], c[1], c[2]);
        }
        const uint8_t* indices = raw.data() + colors * entry;
        for (size_t y = 0; y < h; ++y) {
            for (size_t x = 0; x < w; ++x) {
                bm.pixels[y * w + x] = table[indices[y * stride + x]];
            }
        }
    } else if (format == 4 && !alpha) {
        // Two bytes per pixel with rows padded to four bytes: width 5 gives 10 bytes, padded to
        // 12.
        const size_t stride = (w * 2 + 3) & ~size_t(3);
        if (!InflateExactly(in.Rest(), raw, stride * h)) {
            in.Fail("15-bit bitmap data is damaged or short");
        }
        for (size_t y = 0; y < h; ++y) {
            for (size_t x = 0; x < w; ++x) {
                // A big-endian 16-bit value with 5 bits per channel, red highest.
                const uint32_t v =
                    uint32_t(raw[y * stride + 2 * x]) << 8 | raw[y * stride + 2 * x + 1];
                // Widens 5 bits to 8 by repeating the top bits: 31 becomes 255 and 16 becomes 132.
                auto c5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
                bm.pixels[y * w + x] =
                    Premultiply(255, c5(v >> 10 & 31), c5(v >> 5 & 31), c5(v & 31));
            }
        }
    } else if (format == 5) {
        if (!InflateExactly(in.Rest(), raw, w * h * 4)) {
            in.Fail("32-bit bitmap data is damaged or short");
        }
        for (size_t i = 0; i < w * h; ++i) {
            const uint8_t* p = &raw[i * 4];
            // Bytes are alpha, red, green, blue; without the alpha flag the first byte is ignored
            // and the pixel is opaque.
            const uint32_t a = alpha ? p[0] : 255u;
            // Premultiplied already; a colour above its alpha is kept within it.
            bm.pixels[i] = a << 24 | std::min<uint32_t>(p[1], a) << 16 |
                           std::min<uint32_t>(p[2], a) << 8 | std::min<uint32_t>(p[3], a);
        }
    } else {
        in.Fail("bitmap format " + std::to_string(format) + " is not known");
    }
    return bm;
}

SBitmap ReadJpeg(std::span<const uint8_t> jpeg, std::span<const uint8_t> alpha) {
    SBitmap bm;
    std::vector<uint8_t> rgb;
    std::string error;
    if (!DecodeJpeg(CleanJpeg(jpeg), bm.width, bm.height, rgb, error)) {
        throw CPlayerError("JPEG bitmap: " + error);
    }
    const size_t n = size_t(bm.width) * size_t(bm.height);
    std::vector<uint8_t> a;
    // A damaged or short alpha plane is not an error: the image is then drawn opaque.
    const bool hasAlpha = !alpha.empty() && InflateExactly(alpha, a, n);
    bm.pixels.resize(n);
    for (size_t i = 0; i < n; ++i) {
        bm.pixels[i] =
            Premultiply(hasAlpha ? a[i] : 255u, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
    return bm;
}
