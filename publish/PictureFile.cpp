/*
 * Reads a picture file with Qt's image reader and turns it into a 32-bit lossless bitmap, refusing
 * any picture wider or taller than kMaxPictureSide. PictureSizeProblem gives the refusal text, and
 * LoadPictureBitmap runs that check twice: once on the size the file's header reports, before any
 * decoding, and again on the decoded image.
 */
#include "publish/PictureFile.h"

#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <vector>

#include "swf/SwfBitmapTags.h"

// The limit is inclusive: a side of exactly kMaxPictureSide passes, and one pixel more on either
// side gives the message.
std::string PictureSizeProblem(const std::string& path, int width, int height) {
    if (width <= kMaxPictureSide && height <= kMaxPictureSide) {
        return {};
    }
    return "the picture " + path + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, larger than " + std::to_string(kMaxPictureSide) + " pixels a side";
}

std::unique_ptr<CSwfDefineBitsLossless> LoadPictureBitmap(const std::string& path,
                                                          std::string& why) {
    // Sets `why` as it tests, so a refusal returns with its reason already in place.
    auto tooLarge = [&](QSize size) {
        why = PictureSizeProblem(path, size.width(), size.height());
        return !why.empty();
    };
    // The size from the file's header refuses a huge picture before it is decoded.
    QImageReader reader(QString::fromStdString(path));
    // When the header gives no size, QImageReader reports -1 x -1, which passes here, so the check
    // after decoding still matters.
    if (tooLarge(reader.size())) {
        return nullptr;
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        why = "the picture " + path + " cannot be read: " + reader.errorString().toStdString();
        return nullptr;
    }
    if (tooLarge(picture.size())) {
        return nullptr;
    }
    // Read before the conversion, because an ARGB32 image always reports an alpha channel.
    const bool alpha = picture.hasAlphaChannel();
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int32_t w = picture.width();
    const int32_t h = picture.height();
    std::vector<uint32_t> argb;
    argb.reserve(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        // Copies each scanline separately, taking only `w` pixels from each, so the vector holds
        // exactly w * h pixels in row order.
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        argb.insert(argb.end(), row, row + w);
    }
    // The narrowing casts keep both sides whole, since both were held to kMaxPictureSide above.
    return CSwfDefineBitsLossless::TrueColor(uint16_t(w), uint16_t(h), argb, alpha);
}
