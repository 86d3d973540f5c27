#include "publish/PictureFile.h"

#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <vector>

#include "swf/SwfBitmapTags.h"

namespace {

// Bitmaps keep to sizes whose twips fit the movie's coordinates at every scale.
constexpr int kMaxSide = 0x3FFF;

}  // namespace

std::unique_ptr<CSwfDefineBitsLossless> LoadPictureBitmap(const std::string& path,
                                                          std::string& why) {
    auto tooLarge = [&](QSize size) {
        if (size.width() <= kMaxSide && size.height() <= kMaxSide) {
            return false;
        }
        why = "the picture " + path + " is larger than " + std::to_string(kMaxSide) + " pixels";
        return true;
    };
    // The size from the file's header refuses a huge picture before it is decoded.
    QImageReader reader(QString::fromStdString(path));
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
    const bool alpha = picture.hasAlphaChannel();
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int32_t w = picture.width();
    const int32_t h = picture.height();
    std::vector<uint32_t> argb;
    argb.reserve(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        argb.insert(argb.end(), row, row + w);
    }
    return CSwfDefineBitsLossless::TrueColor(uint16_t(w), uint16_t(h), argb, alpha);
}
