// PNG decoding on Windows: the system's image decoder (Windows Imaging
// Component) through COM, where libpng is not at hand.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "hostsim/resources/png_image.h"

namespace hostsim {

namespace {

// One COM reference, released when it goes.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  Interface** Receive() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM on the calling thread for the time of one decode. A thread that has
// already joined an apartment of the other kind keeps it and works as well.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool joined() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// The size that the file's header claims, read before any decoder sees the
// file: the system's decoder may size its buffers by it before it checks
// anything. Null when the file does not start with a PNG signature and header.
std::optional<std::pair<uint32_t, uint32_t>> ClaimedSize(const std::filesystem::path& file) {
  static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  unsigned char bytes[24] = {};
  std::ifstream stream(file, std::ios::binary);
  if (!stream.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return std::nullopt;
  if (!std::equal(std::begin(kStart), std::end(kStart), bytes)) return std::nullopt;
  const auto big_endian = [&bytes](int at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           uint32_t{bytes[at + 3]};
  };
  return std::pair{big_endian(16), big_endian(20)};
}

std::string ResultText(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

}  // namespace

bool LoadPng(const std::filesystem::path& file, PngImage* image, std::string* error) {
  *image = PngImage{};
  const auto fail = [&file, error](const std::string& why, HRESULT result) {
    *error = file.string() + ": " + why + " (error " + ResultText(result) + ")";
    return false;
  };
  const std::optional<std::pair<uint32_t, uint32_t>> claimed = ClaimedSize(file);
  if (!claimed) {
    *error = file.string() + ": " + (std::filesystem::exists(file) ? "not a PNG image" : "no such file");
    return false;
  }
  if (claimed->first > static_cast<uint32_t>(kMaxPngSide) ||
      claimed->second > static_cast<uint32_t>(kMaxPngSide)) {
    *error = file.string() + ": image of " + std::to_string(claimed->first) + "x" +
             std::to_string(claimed->second) + " pixels is larger than " + std::to_string(kMaxPngSide) +
             " on a side";
    return false;
  }
  ComApartment apartment;
  if (!apartment.joined()) return fail("COM is not available", apartment.result());
  ComRef<IWICImagingFactory> factory;
  HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory.Receive()));
  if (FAILED(result)) return fail("no image decoder", result);

  ComRef<IWICStream> stream;
  result = factory->CreateStream(stream.Receive());
  if (SUCCEEDED(result)) result = stream->InitializeFromFilename(file.c_str(), GENERIC_READ);
  if (FAILED(result)) return fail("cannot be read", result);
  // The PNG decoder itself, so that an image of another format is refused
  // as libpng refuses it.
  ComRef<IWICBitmapDecoder> decoder;
  result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Receive());
  if (FAILED(result)) return fail("no PNG decoder", result);
  result = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
  if (FAILED(result)) return fail("not a readable PNG image", result);
  ComRef<IWICBitmapFrameDecode> frame;
  result = decoder->GetFrame(0, frame.Receive());
  if (FAILED(result)) return fail("not a readable PNG image", result);

  UINT width = 0;
  UINT height = 0;
  result = frame->GetSize(&width, &height);
  if (FAILED(result)) return fail("no image size", result);
  if (width != claimed->first || height != claimed->second) {
    *error = file.string() + ": the decoded size differs from the header";
    return false;
  }

  ComRef<IWICFormatConverter> converter;
  result = factory->CreateFormatConverter(converter.Receive());
  if (SUCCEEDED(result)) {
    result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom);
  }
  if (FAILED(result)) return fail("cannot be converted to 8-bit RGBA", result);
  const UINT stride = width * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
  result = converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data());
  if (FAILED(result)) return fail("damaged image data", result);
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->rgba = std::move(pixels);
  return true;
}

}  // namespace hostsim
