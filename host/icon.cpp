/*
 * Makes a bitmap from a resource file; the caller owns the result and can return it through
 * FreeIcon.
 */
#include "host/icon.h"

#include "host/plugin_resource.h"

namespace host {

namespace {
constexpr int32_t kLoaded = 1;
}

HostBitmap* LoadResourceIcon(const String& file, double scale) {
  HostBitmap* bitmap = Tables()->bitmaps->create();
  if (!bitmap) return nullptr;
  Filename path = ResourceFile(file);
  // Either failure destroys the still empty bitmap, since the caller receives only null.
  if (!path.Handle() || Tables()->bitmaps->load(bitmap, path.Handle()) != kLoaded) {
    Tables()->bitmaps->destroy(bitmap);
    return nullptr;
  }
  Tables()->bitmaps->set_real(bitmap, HOST_BITMAP_SETTING_SCALE, scale);
  return bitmap;
}

void FreeIcon(HostBitmap* icon) {
  Tables()->bitmaps->destroy(icon);
}

}  // namespace host
