/*
 * Checks a dylib's code signature page by page and hands back the hash that names the signed file.
 * CheckCodeSignature and SignPagesAgain both go first through FindCodeDirectory, which bounds the
 * offsets and counts it passes on, so the loops over pages index the file without checks of their
 * own. One then compares each page's hash with the stored one; the other writes it there. A
 * refusal leaves its reason in error and answers false.
 */
#include "hostsim/macho/macho_signature.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hostsim/macho/macho_streams.h"

namespace hostsim::macho {

namespace {

constexpr uint32_t kSuperBlobMagic = 0xFADE0CC0;
constexpr uint32_t kCodeDirectoryMagic = 0xFADE0C02;
constexpr uint32_t kCodeDirectorySlot = 0;
// The first version with a code limit and the fields up to the page size.
constexpr uint32_t kEarliestVersion = 0x20001;
constexpr uint8_t kHashSha256 = 2;
constexpr uint8_t kPageShift = 12;
constexpr uint64_t kPageSize = uint64_t{1} << kPageShift;
constexpr size_t kCodeDirectoryHeader = 44;

// The signature's words are big-endian.
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more cannot
  // reach a sign bit. The caller must have checked that four bytes lie at this offset.
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         uint32_t{bytes[at + 3]};
}

std::string HexDigits(const uint8_t* bytes, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

// The CodeDirectory of a signature, checked as far as the page hashes.
struct CodeDirectory {
  size_t at = 0;  // in the file
  size_t length = 0;
  size_t hashes_at = 0;  // in the file
  uint32_t pages = 0;
};

// The bytes of the signature that neither the SuperBlob's index nor one of
// its blobs holds are no part of what is hashed: they must be zero, so that
// a signed file has one form and a change anywhere in it is seen.
bool CheckUnheldBytes(std::span<const uint8_t> signature, uint32_t length, uint32_t count,
                      std::string* error) {
  std::vector<bool> held(signature.size(), false);
  // The 12-byte header and 8 bytes for each index entry; the caller has checked that they fit. Two
  // entries mark bytes 0 to 27.
  std::fill_n(held.begin(), 12 + 8 * size_t{count}, true);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = BigEndian32(signature, 16 + 8 * i);
    // Comparing at first keeps the unsigned subtraction from wrapping. The 8 bytes take in the
    // blob's length, read next.
    if (at > length || length - at < 8) return Refuse(error, "a blob of the code signature lies outside it");
    const uint32_t blob_length = BigEndian32(signature, at + 4);
    if (blob_length < 8 || blob_length > length - at)
      return Refuse(error, "a blob of the code signature runs past its SuperBlob");
    std::fill_n(held.begin() + at, blob_length, true);
  }
  for (size_t at = 0; at < signature.size(); ++at) {
    if (!held[at] && signature[at] != 0)
      return Refuse(error, "the code signature holds a byte outside its blobs (at " + Hex(at) + ")");
  }
  return true;
}

bool FindCodeDirectory(std::span<const uint8_t> bytes, SignatureRange range, CodeDirectory* directory,
                       std::string* error) {
  const std::span<const uint8_t> blob = bytes.subspan(range.offset, range.size);
  if (blob.size() < 12 || BigEndian32(blob, 0) != kSuperBlobMagic)
    return Refuse(error, "the code signature is not a SuperBlob");
  const uint32_t length = BigEndian32(blob, 4);
  const uint32_t count = BigEndian32(blob, 8);
  // Dividing the room left, rather than multiplying count, cannot overflow: a length of 40 has
  // room for (40 - 12) / 8 = 3 entries.
  if (length < 12 || length > blob.size() || count > (length - 12) / 8)
    return Refuse(error, "the code signature's SuperBlob runs past the signature");
  if (!CheckUnheldBytes(blob, length, count, error)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (BigEndian32(blob, 12 + 8 * i) != kCodeDirectorySlot) continue;
    const uint32_t at = BigEndian32(blob, 16 + 8 * i);
    // The 44 header bytes are required here, because CheckUnheldBytes asks only 8 of a blob and
    // the fields below reach to byte 39.
    if (at > length || length - at < kCodeDirectoryHeader || BigEndian32(blob, at) != kCodeDirectoryMagic)
      return Refuse(error, "the code signature's CodeDirectory is not one");
    const std::span<const uint8_t> cd = blob.subspan(at, length - at);
    const uint32_t cd_length = BigEndian32(cd, 4);
    const uint32_t version = BigEndian32(cd, 8);
    const uint32_t hash_offset = BigEndian32(cd, 16);
    const uint32_t slots = BigEndian32(cd, 28);
    const uint32_t code_limit = BigEndian32(cd, 32);
    if (cd_length < kCodeDirectoryHeader || cd_length > cd.size())
      return Refuse(error, "the CodeDirectory runs past the code signature");
    if (version < kEarliestVersion)
      return Refuse(error, "the CodeDirectory's version " + Hex(version) + " is older than the loader reads");
    if (cd[36] != SHA256_DIGEST_LENGTH || cd[37] != kHashSha256)
      return Refuse(error, "the code signature's hashes are not SHA-256");
    if (cd[39] != kPageShift) return Refuse(error, "the code signature's pages are not of 4096 bytes");
    // The limit must meet the signature exactly, so that no bytes before it go unhashed.
    if (code_limit != range.offset) {
      return Refuse(error, "the code signature covers the file up to " + Hex(code_limit) +
                               ", not up to the signature at " + Hex(range.offset));
    }
    // Rounds up in 64 bits, so a last partial page has its own hash: a limit of 8193 needs (8193 +
    // 4095) / 4096 = 3.
    if (slots != (code_limit + kPageSize - 1) / kPageSize) {
      return Refuse(error, "the code signature has " + std::to_string(slots) + " page hashes for " +
                               std::to_string((code_limit + kPageSize - 1) / kPageSize) + " pages");
    }
    if (hash_offset > cd_length || (cd_length - hash_offset) / SHA256_DIGEST_LENGTH < slots)
      return Refuse(error, "the CodeDirectory's page hashes run past it");
    *directory = {range.offset + at, cd_length, range.offset + at + hash_offset, slots};
    return true;
  }
  return Refuse(error, "the code signature has no CodeDirectory");
}

// The SHA-256 of page of bytes, which ends at the code limit.
void HashPage(std::span<const uint8_t> bytes, uint32_t page, size_t limit, uint8_t* hash) {
  const size_t begin = page * kPageSize;
  // The last page is hashed at its real length, without padding: with a limit of 8193, page 2 is
  // one byte. The page must be below the directory's count, or limit - begin wraps.
  SHA256(bytes.data() + begin, std::min<size_t>(kPageSize, limit - begin), hash);
}

}  // namespace

bool CheckCodeSignature(std::span<const uint8_t> bytes, SignatureRange range,
                        std::string* code_directory_hash, std::string* error) {
  CodeDirectory directory;
  if (!FindCodeDirectory(bytes, range, &directory, error)) return false;
  uint8_t hash[SHA256_DIGEST_LENGTH];
  for (uint32_t page = 0; page < directory.pages; ++page) {
    HashPage(bytes, page, range.offset, hash);
    if (std::memcmp(hash, bytes.data() + directory.hashes_at + page * sizeof hash, sizeof hash) != 0)
      return Refuse(error, "page " + std::to_string(page) + " does not match its code signature");
  }
  // The directory contains the page hashes just checked, so this one hash stands for the pages as
  // well.
  SHA256(bytes.data() + directory.at, directory.length, hash);
  *code_directory_hash = HexDigits(hash, sizeof hash);
  return true;
}

bool SignPagesAgain(std::span<uint8_t> bytes, SignatureRange range) {
  CodeDirectory directory;
  std::string ignored;
  // FindCodeDirectory takes the subspan without a check, so the range must be tested first; the
  // 64-bit sum does not wrap as a 32-bit one could.
  if (static_cast<uint64_t>(range.offset) + range.size > bytes.size() ||
      !FindCodeDirectory(bytes, range, &directory, &ignored))
    return false;
  for (uint32_t page = 0; page < directory.pages; ++page) {
    // The hashes can be written in place because the directory starts at or after the code limit,
    // so no new hash alters a page still to be hashed.
    HashPage(bytes, page, range.offset, bytes.data() + directory.hashes_at + page * SHA256_DIGEST_LENGTH);
  }
  return true;
}

}  // namespace hostsim::macho
