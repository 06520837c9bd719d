// Surface textures generated in code by name, so the game ships no image files. A texture
// carries its surface's own colour; a material's main colour tints it (white leaves it as is).
// Every built-in texture tiles seamlessly over one unit of texture coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

/// Whether the generator knows the name: built in ("asphalt", "grass", "sand", "snow", "dirt",
/// "kerb" (red and white stripes across u), "gravel", "rock", "concrete", "checker", "wood",
/// "water"), or defined over a built-in one (Resources::DefineTexture).
bool IsKnownTexture(std::string_view name);
/// The built-in names in a fixed order, then the defined ones in name order.
std::vector<std::string> KnownTextureNames();

/// Fills `rgba` with size x size RGBA8 texels (rows top first). False for an unknown name.
/// `size` must be a power of two, 8 or more; the result is the same on every run.
bool GenerateTexture(std::string_view name, int size, std::vector<uint8_t>& rgba);

}  // namespace gr
