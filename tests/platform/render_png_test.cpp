// The screenshot PNG encoder: checksums, file structure and a round trip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/render/png_writer.hpp"

namespace gr {
namespace {

// Checks the PNG encoder from the bottom up: checksums against known values, then chunk bytes at
// fixed offsets, then whole images through encode and decode, damaged streams and files on disk.
// The decoder serves as the inverse in the round trips, so the byte-level tests are what tie the
// output to the PNG format itself.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  // Widening to 32 bits before the shift matters: a plain byte promotes to int, and 0x80 or more
  // shifted by 24 would reach the sign bit.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

TEST(RenderPng, ChecksumsMatchKnownValues) {
  const char* text = "123456789";
  auto* p = reinterpret_cast<const uint8_t*>(text);
  EXPECT_EQ(Crc32(p, 9), 0xCBF43926u);
  EXPECT_EQ(Adler32(p, 9), 0x091E01DEu);
  // A running CRC over two halves equals the CRC of the whole.
  EXPECT_EQ(Crc32(p + 4, 5, Crc32(p, 4)), 0xCBF43926u);
  EXPECT_EQ(Crc32(p, 0), 0u);
}

TEST(RenderPng, HeaderAndChunksAreWellFormed) {
  PngImage img{3, 2, 3, std::vector<uint8_t>(18, 0x7F)};
  std::vector<uint8_t> b = EncodePng(img);
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, CRC 4. Stopping
  // here keeps the fixed offsets below in bounds.
  ASSERT_GT(b.size(), 8u + 25u);
  EXPECT_EQ(std::memcmp(b.data(), sig, 8), 0);
  EXPECT_EQ(U32(b, 8), 13u);
  EXPECT_EQ(std::memcmp(&b[12], "IHDR", 4), 0);
  EXPECT_EQ(U32(b, 16), 3u);
  EXPECT_EQ(U32(b, 20), 2u);
  EXPECT_EQ(b[24], 8);  // bit depth
  EXPECT_EQ(b[25], 2);  // RGB
  // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12,
  // which puts the stored CRC at 29.
  EXPECT_EQ(U32(b, 29), Crc32(&b[12], 17));
  // The file ends with an empty IEND chunk and its fixed CRC.
  EXPECT_EQ(std::memcmp(&b[b.size() - 8], "IEND", 4), 0);
  EXPECT_EQ(U32(b, b.size() - 4), 0xAE426082u);
}

TEST(RenderPng, RoundTripKeepsPixelsAndFlipsBottomUpRows) {
  // Larger than one stored block (65535 bytes), so the stream splits.
  PngImage img{200, 120, 4, {}};
  img.pixels.resize(200 * 120 * 4);
  // A row is 800 bytes, so i / 800 is the row number. Without it the pattern would repeat every 8
  // rows and some misplaced rows would go unnoticed.
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 7 + i / 800);
  PngImage back;
  std::string err;
  ASSERT_TRUE(DecodeStoredPng(EncodePng(img), back, &err)) << err;
  EXPECT_EQ(back.width, 200);
  EXPECT_EQ(back.height, 120);
  EXPECT_EQ(back.channels, 4);
  EXPECT_EQ(back.pixels, img.pixels);

  PngImage flipped;
  ASSERT_TRUE(DecodeStoredPng(EncodePng(img, true), flipped, &err)) << err;
  const size_t row = 200 * 4;
  // The decoder does not undo the flip, so its first row must be row 119, the last of the source.
  EXPECT_EQ(std::memcmp(flipped.pixels.data(), img.pixels.data() + 119 * row, row), 0);
}

TEST(RenderPng, CorruptionIsDetected) {
  PngImage img{4, 4, 3, std::vector<uint8_t>(48, 0x20)};
  std::vector<uint8_t> b = EncodePng(img);
  PngImage out;
  std::string err;
  auto flipped = b;
  flipped[50] ^= 0x01;  // inside IDAT
  EXPECT_FALSE(DecodeStoredPng(flipped, out, &err));
  EXPECT_NE(err.find("CRC"), std::string::npos) << err;
  // Forty bytes hold the signature, the whole IHDR and only 7 of the next chunk's 8 header bytes.
  EXPECT_FALSE(DecodeStoredPng(std::vector<uint8_t>(b.begin(), b.begin() + 40), out, &err));
  EXPECT_FALSE(DecodeStoredPng({}, out, &err));
}

TEST(RenderPng, WriteFileReportsFailure) {
  PngImage img{2, 2, 3, std::vector<uint8_t>(12, 1)};
  std::string err;
  EXPECT_FALSE(WritePngFile("/nonexistent-dir/x.png", img, false, &err));
  EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos);
  EXPECT_FALSE(WritePngFile("unused.png", PngImage{}, false, &err));

  // The process id keeps test processes running at the same time from sharing one file.
  auto path =
      std::filesystem::temp_directory_path() / ("gr_render_png_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(WritePngFile(path.string(), img, false, &err)) << err;
  PngImage back;
  ASSERT_TRUE(ReadStoredPngFile(path.string(), back, &err)) << err;
  EXPECT_EQ(back.pixels, img.pixels);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace gr
