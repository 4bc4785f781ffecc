/*
 * Decodes a PNG file to tightly packed 8-bit RGBA through libpng's simplified API. The header is
 * read first, so the size limit is checked before any pixel memory is allocated.
 */
#include "hostsim/resources/png_image.h"

#include <png.h>

#include <cstring>

namespace hostsim {

bool LoadPng(const std::filesystem::path& file, PngImage* image, std::string* error) {
  *image = PngImage{};
  const auto fail = [&file, error](const std::string& why) {
    *error = file.string() + ": " + why;
    return false;
  };
  // libpng's simplified reader keeps its longjmp error handling inside the library.
  png_image decoder;
  std::memset(&decoder, 0, sizeof decoder);
  decoder.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&decoder, file.c_str()) == 0) return fail(decoder.message);
  if (decoder.width > static_cast<png_uint_32>(kMaxPngSide) ||
      decoder.height > static_cast<png_uint_32>(kMaxPngSide)) {
    png_image_free(&decoder);
    return fail("image of " + std::to_string(decoder.width) + "x" + std::to_string(decoder.height) +
                " pixels is larger than " + std::to_string(kMaxPngSide) + " on a side");
  }
  decoder.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format set just above: four bytes per pixel here, so at most
  // 4096 * 4096 * 4 = 67108864 bytes.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(decoder));
  if (png_image_finish_read(&decoder, nullptr, pixels.data(), 0, nullptr) == 0) {
    const std::string why = decoder.message;
    png_image_free(&decoder);
    return fail(why);
  }
  // Filled in only after the whole decode has succeeded, so every failure leaves the image empty.
  image->width = static_cast<int32_t>(decoder.width);
  image->height = static_cast<int32_t>(decoder.height);
  image->rgba = std::move(pixels);
  return true;
}

}  // namespace hostsim
