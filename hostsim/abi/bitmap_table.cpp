// The host's bitmap table.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"
#include "hostsim/resources/png_image.h"

namespace hostsim {

namespace {

HostBitmap* BitmapCreate() {
  HostState& s = Enter("bitmaps.create");
  if (s.Fails(FaultPoint::kBitmapCreate)) return nullptr;
  // The host state's registry takes ownership, and the plug-in holds a plain pointer until it
  // calls BitmapDestroy.
  return s.bitmaps.Add(std::make_unique<HostBitmap>());
}

int32_t BitmapLoad(HostBitmap* bitmap, const HostFilename* file) {
  HostState& s = Enter("bitmaps.load");
  if (!CheckBitmap(s, bitmap, "bitmaps.load") || !CheckFilename(s, file, "bitmaps.load")) return 0;
  if (s.Fails(FaultPoint::kBitmapLoad)) return 0;
  std::string error;
  // Decodes into a local image, so a file that fails to load leaves the bitmap's earlier image and
  // loaded flag untouched. The failure is reported as a message, not as a breach.
  PngImage image;
  if (!LoadPng(file->path, &image, &error)) {
    s.Message("bitmap not loaded: " + error);
    return 0;
  }
  bitmap->image = std::move(image);
  bitmap->loaded = true;
  return 1;
}

void BitmapSetReal(HostBitmap* bitmap, int32_t setting, double value) {
  HostState& s = Enter("bitmaps.set_real");
  if (!CheckBitmap(s, bitmap, "bitmaps.set_real")) return;
  // Setting the same number again replaces the earlier value; the bitmap need not be loaded.
  bitmap->reals[setting] = value;
}

void BitmapDestroy(HostBitmap* bitmap) {
  HostState& s = Enter("bitmaps.destroy");
  // Null is ignored, while a pointer the registry does not hold is a breach.
  if (bitmap != nullptr && !s.bitmaps.Destroy(bitmap))
    s.Breach("bitmaps.destroy: destroyed twice, or never made");
}

}  // namespace

const HostBitmapTable& BitmapTable() {
  static const HostBitmapTable table = {sizeof(HostBitmapTable), BitmapCreate, BitmapLoad, BitmapSetReal,
                                        BitmapDestroy};
  return table;
}

}  // namespace hostsim
