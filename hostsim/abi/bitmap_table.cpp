// The host's bitmap table.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"
#include "hostsim/resources/png_image.h"

namespace hostsim {

namespace {

HostBitmap* BitmapCreate() {
  HostState& state = Enter("bitmaps.create");
  if (state.Fails(FaultPoint::kBitmapCreate)) return nullptr;
  return state.bitmaps.Add(std::make_unique<HostBitmap>());
}

int32_t BitmapLoad(HostBitmap* bitmap, const HostFilename* file) {
  HostState& state = Enter("bitmaps.load");
  if (!CheckBitmap(state, bitmap, "bitmaps.load") || !CheckFilename(state, file, "bitmaps.load")) return 0;
  if (state.Fails(FaultPoint::kBitmapLoad)) return 0;
  std::string error;
  PngImage image;
  // Decodes into a local image, so a failed load leaves the bitmap's earlier image and loaded flag
  // untouched. The failure is reported as a message, not as a breach.
  if (!LoadPng(file->path, &image, &error)) {
    state.Message("bitmap not loaded: " + error);
    return 0;
  }
  bitmap->image = std::move(image);
  bitmap->loaded = true;
  return 1;
}

void BitmapSetReal(HostBitmap* bitmap, int32_t setting, double value) {
  HostState& state = Enter("bitmaps.set_real");
  if (!CheckBitmap(state, bitmap, "bitmaps.set_real")) return;
  bitmap->reals[setting] = value;
}

void BitmapDestroy(HostBitmap* bitmap) {
  HostState& state = Enter("bitmaps.destroy");
  // Null is accepted quietly. For other pointers the store decides: Destroy answers false for one
  // it does not hold, which is how a second destroy shows up.
  if (bitmap != nullptr && !state.bitmaps.Destroy(bitmap))
    state.Breach("bitmaps.destroy: destroyed twice, or never made");
}

}  // namespace

const HostBitmapTable& BitmapTable() {
  // The first entry is the table's size; the functions follow by position, so their order must
  // match the fields of HostBitmapTable.
  static const HostBitmapTable table = {sizeof(HostBitmapTable), BitmapCreate, BitmapLoad, BitmapSetReal,
                                        BitmapDestroy};
  return table;
}

}  // namespace hostsim
