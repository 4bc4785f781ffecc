// Bitmaps and loaded resource folders, as handed to the plug-in.
#ifndef KESTROVE_HOSTSIM_BITMAPS_AND_RESOURCES_H
#define KESTROVE_HOSTSIM_BITMAPS_AND_RESOURCES_H

#include <cstdint>
#include <filesystem>
#include <map>

#include "hostsim/resources/png_image.h"

struct HostBitmap {
  hostsim::PngImage image;
  bool loaded = false;
  std::map<int32_t, double> reals;  // settings such as HOST_BITMAP_SETTING_SCALE
};

struct HostResource {
  std::filesystem::path folder;
};

#endif
