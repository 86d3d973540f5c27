// Picture files shown in the movie (the information panel, image hotspots): PNG, JPEG, GIF or
// BMP read with the toolkit's image reader and turned into a 32-bit lossless bitmap.
#pragma once

#include <memory>
#include <string>

class CSwfDefineBitsLossless;

// The widest and tallest picture a movie shows: bitmaps keep to sizes whose twips fit the movie's
// coordinates at every scale. Pictures given to hotspots are held to it too.
constexpr int kMaxPictureSide = 0x3FFF;

// Empty when a picture of `width` x `height` fits in a movie, else why the picture of `path` does
// not.
std::string PictureSizeProblem(const std::string& path, int width, int height);

// The picture of `path` as a bitmap with its own transparency, or null with `why` set when the
// file cannot be read as a picture or is too large for a movie bitmap.
std::unique_ptr<CSwfDefineBitsLossless> LoadPictureBitmap(const std::string& path,
                                                          std::string& why);
