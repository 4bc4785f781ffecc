// Decodes a PNG file, as the stand-in host loads a plug-in's icon bitmap.
#ifndef KESTROVE_HOSTSIM_PNG_IMAGE_H
#define KESTROVE_HOSTSIM_PNG_IMAGE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hostsim {

struct PngImage {
  int32_t width = 0;
  int32_t height = 0;
  // Rows top to bottom, four bytes per pixel (red, green, blue, alpha), no padding.
  std::vector<uint8_t> rgba;
};

// Images wider or taller than this are refused rather than decoded: a damaged
// header can claim a size whose pixels would not fit in memory.
inline constexpr int32_t kMaxPngSide = 4096;

// Any PNG colour type and depth decodes to 8-bit RGBA. On failure the image is
// left empty and error tells why, naming the file.
bool LoadPng(const std::filesystem::path& file, PngImage* image, std::string* error);

}  // namespace hostsim

#endif  // KESTROVE_HOSTSIM_PNG_IMAGE_H
