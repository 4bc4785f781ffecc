// The memory an open takes, against the size of the file it opens.
//
//   kestrove_open_memory write SHAPE MEGABYTES FILE   writes a document file of about that size
//   kestrove_open_memory open FILE                    opens it in the host with the plug-in started
//
// SHAPE is saved, objects, keys, tags or container (bench/document_shapes.h).
// The open prints the process's resident memory before the open and its
// peak (the kernel's VmRSS and VmHWM; /usr/bin/time -v reports the latter
// as its maximum resident set size), the peak's growth as a multiple of the
// file's size, and how much of it the loaded document itself keeps (the
// heap in use after the open, less the heap in use before it). Writing and
// opening are separate runs, so that the open's peak holds nothing of the
// writing.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/document_shapes.h"
#include "bench/plugin_session.h"

namespace {

// A line of /proc/self/status in kibibytes, such as VmHWM.
long StatusKibibytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':')
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

double HeapInUseMebibytes() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

int Usage() {
  std::fprintf(stderr,
               "usage: kestrove_open_memory write saved|objects|keys|tags|container MEGABYTES FILE\n"
               "       kestrove_open_memory open FILE\n");
  return 2;
}

int Write(std::string_view shape_name, const char* megabytes, const char* path) {
  const std::optional<kestrove_bench::DocumentShape> shape =
      kestrove_bench::DocumentShapeFromName(shape_name);
  const double size = std::strtod(megabytes, nullptr);
  if (!shape || !(size > 0)) return Usage();
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(
      kestrove_bench::ShapedDocument(*shape, static_cast<size_t>(size * 1024 * 1024)));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}

int Open(const char* path) {
  kestrove_bench::PluginSession session;
  const double file_mib = static_cast<double>(std::filesystem::file_size(path)) / (1024 * 1024);
  const long before = StatusKibibytes("VmRSS");
  const double heap_before = HeapInUseMebibytes();
  std::string error;
  HostNode* document = session.host().LoadDocument(path, &error);
  const long peak = StatusKibibytes("VmHWM");
  const double kept = HeapInUseMebibytes() - heap_before;
  if (document == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  session.host().DeleteNode(document);
  const double growth = (peak - before) / 1024.0;
  std::printf(
      "%s: %.1f MiB; resident before the open %.1f MiB, peak %.1f MiB: growth %.1f MiB, %.1f times the "
      "file; the loaded document keeps %.1f MiB (%.1f times the file)\n",
      path, file_mib, before / 1024.0, peak / 1024.0, growth, growth / file_mib, kept, kept / file_mib);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view action = argc > 1 ? argv[1] : "";
  if (action == "write" && argc == 5) return Write(argv[2], argv[3], argv[4]);
  if (action == "open" && argc == 3) return Open(argv[2]);
  return Usage();
}
