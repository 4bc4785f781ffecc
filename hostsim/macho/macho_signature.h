// A dylib's code signature as macOS checks it before it runs a page: the
// SuperBlob of LC_CODE_SIGNATURE, its CodeDirectory, and a SHA-256 hash of
// every 4 KiB page of the file up to the directory's code limit. An ad-hoc
// signature holds nothing more; the directory's own hash (the cdhash) names
// the signed file.
#ifndef KESTROVE_HOSTSIM_MACHO_SIGNATURE_H
#define KESTROVE_HOSTSIM_MACHO_SIGNATURE_H

#include <cstdint>
#include <span>
#include <string>

#include "hostsim/macho/macho_file.h"

namespace hostsim::macho {

// Checks the CodeDirectory in range of bytes and every page it hashes; sets
// code_directory_hash to the cdhash (64 hex digits). False with error set
// when the signature is not one the loader reads or a page does not match.
bool CheckCodeSignature(std::span<const uint8_t> bytes, SignatureRange range,
                        std::string* code_directory_hash, std::string* error);

// Hashes the pages of bytes again into their CodeDirectory, as whoever has
// the build's tools can sign a changed file: the signature is then valid and
// only the cdhash tells the copy from the built file. False when bytes hold
// no CodeDirectory to write into. For the loader's tests and fuzzer.
bool SignPagesAgain(std::span<uint8_t> bytes, SignatureRange range);

}  // namespace hostsim::macho

#endif
