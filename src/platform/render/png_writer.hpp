// A small PNG encoder (8-bit RGB or RGBA, zlib stored blocks, no compression) for screenshots,
// and the matching reader for our own files, which the tests use to check what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gr {

/// CRC-32 as PNG chunks use it (ISO 3309); pass the previous value to continue a running CRC.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
/// Adler-32 as the zlib stream trailer uses it.
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

struct PngImage {
  int width = 0;
  int height = 0;
  /// 3 (RGB) or 4 (RGBA).
  int channels = 0;
  /// Rows top first, tightly packed.
  std::vector<uint8_t> pixels;
};

/// Encodes tightly packed rows (top row first unless `bottomUp`, as glReadPixels gives them).
std::vector<uint8_t> EncodePng(const PngImage& image, bool bottomUp = false);
/// Writes the file; false with `error` set when it cannot be written.
bool WritePngFile(const std::string& path, const PngImage& image, bool bottomUp, std::string* error);

/// Reads a PNG whose zlib stream uses stored blocks only (what EncodePng writes). Checks the
/// signature, every chunk CRC and the Adler-32 trailer; false with `error` set otherwise.
bool DecodeStoredPng(const std::vector<uint8_t>& bytes, PngImage& out, std::string* error);
bool ReadStoredPngFile(const std::string& path, PngImage& out, std::string* error);

}  // namespace gr
