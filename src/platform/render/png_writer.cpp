/*
 * Writes 8-bit images as PNG files without compressing them, and reads such files back. EncodePng
 * puts a filter byte before the rows, cuts the result into stored deflate blocks inside a zlib
 * stream and wraps that in checksummed chunks. DecodeStoredPng undoes these layers in reverse and
 * returns false on real compression or row filters. The file functions add the disk access and
 * share the same error reporting.
 */
#include "platform/render/png_writer.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gr {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A stored deflate block holds at most 65535 bytes.
constexpr size_t kMaxStored = 65535;

const std::array<uint32_t, 256>& CrcTable() {
  // Built on the first call and then shared; entry n is the CRC remainder of the byte n, so Crc32
  // can advance by a byte instead of a bit.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// Most significant byte first, as PNG and the zlib trailer want it: 0x01020304 becomes 01 02 03
// 04.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The length counts the data alone, while the CRC also covers the type: an IHDR says 13, sums 17
// bytes and takes 25 in all. The type's place is kept as an offset because the inserts may move
// the buffer.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, Crc32(out.data() + typeAt, data.size() + 4));
}

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

}  // namespace

// The inversion at the start undoes the one at the end of the previous call, so passing a result
// back in continues the sum; zero bytes return crc unchanged.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  const auto& t = CrcTable();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The low half sums the bytes, the high half sums those sums. The single byte 97 gives 98 in both,
// 0x00620062. Reducing at each step keeps both below 65521.
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

// Reads height times rowBytes from the pixels without checking; WritePngFile tests the sizes
// before it calls.
std::vector<uint8_t> EncodePng(const PngImage& img, bool bottomUp) {
  const size_t rowBytes = static_cast<size_t>(img.width) * static_cast<size_t>(img.channels);
  // Filtered scanlines: a filter byte (0, none) before every row.
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<size_t>(img.height));
  for (int y = 0; y < img.height; ++y) {
    int src = bottomUp ? img.height - 1 - y : y;
    raw.push_back(0);
    const uint8_t* row = img.pixels.data() + static_cast<size_t>(src) * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }

  std::vector<uint8_t> z;
  // Five bytes of header per full block, and 16 more for the last block's header, the zlib header
  // and the Adler-32.
  z.reserve(raw.size() + raw.size() / kMaxStored * 5 + 16);
  z.push_back(0x78);  // deflate, 32K window
  z.push_back(0x01);  // no preset dictionary; 0x7801 is a multiple of 31
  size_t pos = 0;
  // The body runs at least once, since a deflate stream needs a final block even without data.
  // 200000 bytes make three blocks of 65535 and a last one of 3395.
  do {
    size_t n = std::min(kMaxStored, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    // Length and its complement go low byte first, unlike the PNG fields: 3395 is 0x0D43 and gives
    // 43 0D BC F2.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Taken over the data before it was cut into blocks, filter bytes included.
  PutU32(z, Adler32(raw.data(), raw.size()));

  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> ihdr;
  PutU32(ihdr, static_cast<uint32_t>(img.width));
  PutU32(ihdr, static_cast<uint32_t>(img.height));
  ihdr.push_back(8);                          // bit depth
  ihdr.push_back(img.channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
  ihdr.push_back(0);                          // deflate
  ihdr.push_back(0);                          // adaptive filtering
  ihdr.push_back(0);                          // no interlace
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePngFile(const std::string& path, const PngImage& image, bool bottomUp, std::string* error) {
  if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * image.channels)
    return Fail(error, "no image to write");
  std::vector<uint8_t> bytes = EncodePng(image, bottomUp);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Fail(error, "cannot open " + path + " for writing: " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; buffered bytes may
  // fail to reach the disk only at this point.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

// Use `out` only after true: the header fills in its dimensions before the later checks run.
bool DecodeStoredPng(const std::vector<uint8_t>& b, PngImage& out, std::string* error) {
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return Fail(error, "not a PNG file");
  size_t pos = 8;
  std::vector<uint8_t> z;
  bool haveHeader = false, ended = false;
  while (!ended) {
    // 12 bytes are the length, type and CRC around the data. Testing them first keeps the
    // subtraction below from wrapping under zero.
    if (pos + 12 > b.size()) return Fail(error, "truncated chunk");
    uint32_t len = GetU32(&b[pos]);
    if (len > b.size() - pos - 12) return Fail(error, "truncated chunk");
    const uint8_t* type = &b[pos + 4];
    const uint8_t* data = &b[pos + 8];
    if (Crc32(type, len + 4) != GetU32(data + len)) return Fail(error, "chunk CRC mismatch");
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len != 13) return Fail(error, "bad IHDR");
      out.width = static_cast<int>(GetU32(data));
      out.height = static_cast<int>(GetU32(data + 4));
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
        return Fail(error, "unsupported PNG format");
      out.channels = data[9] == 6 ? 4 : 3;
      haveHeader = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The zlib stream may be split over several IDAT chunks at any byte, so it is joined before
      // being parsed.
      z.insert(z.end(), data, data + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
    // Chunks of other types are stepped over once their CRC has passed.
    pos += 12 + len;
  }
  if (!haveHeader || out.width <= 0 || out.height <= 0) return Fail(error, "no image header");
  if (z.size() < 6 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[0] & 0x0F) != 8)
    return Fail(error, "bad zlib header");
  std::vector<uint8_t> raw;
  size_t zp = 2;
  for (bool last = false; !last;) {
    if (zp + 5 > z.size()) return Fail(error, "truncated deflate stream");
    uint8_t hdr = z[zp];
    last = hdr & 1;
    if ((hdr >> 1) != 0) return Fail(error, "compressed deflate blocks are not supported");
    size_t n = z[zp + 1] | (z[zp + 2] << 8);
    size_t nn = z[zp + 3] | (z[zp + 4] << 8);
    // The complement must flip all 16 bits: 0x0D43 needs 0xF2BC beside it.
    if ((n ^ 0xFFFF) != nn) return Fail(error, "bad stored block length");
    zp += 5;
    if (zp + n > z.size()) return Fail(error, "truncated deflate stream");
    raw.insert(raw.end(), z.begin() + static_cast<long>(zp), z.begin() + static_cast<long>(zp + n));
    zp += n;
  }
  if (zp + 4 > z.size() || GetU32(&z[zp]) != Adler32(raw.data(), raw.size()))
    return Fail(error, "Adler-32 mismatch");
  const size_t rowBytes = static_cast<size_t>(out.width) * out.channels;
  // An exact match makes the row reads below stay in range: 2 x 2 RGB needs 2 rows of 1 + 6 bytes,
  // 14 in all.
  if (raw.size() != (rowBytes + 1) * out.height) return Fail(error, "image data has the wrong size");
  out.pixels.clear();
  out.pixels.reserve(rowBytes * out.height);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = &raw[y * (rowBytes + 1)];
    if (row[0] != 0) return Fail(error, "filtered scanlines are not supported");
    out.pixels.insert(out.pixels.end(), row + 1, row + 1 + rowBytes);
  }
  return true;
}

bool ReadStoredPngFile(const std::string& path, PngImage& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeStoredPng(bytes, out, error);
}

}  // namespace gr
