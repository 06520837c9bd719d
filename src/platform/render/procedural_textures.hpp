// Surface textures generated in code by name, so the game ships no image files. A texture
// carries its surface's own colour; a material's main colour tints it (white leaves it as is).
// Every texture tiles seamlessly over one unit of texture coordinates.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gr {

/// Names the generator knows: "asphalt", "grass", "sand", "snow", "dirt", "kerb" (red and white
/// stripes across u), "gravel", "rock", "concrete", "checker", "wood", "water".
bool IsKnownTexture(std::string_view name);
/// Those names, in a fixed order.
std::vector<std::string_view> KnownTextureNames();

/// Fills `rgba` with size x size RGBA8 texels (rows top first). False for an unknown name.
/// `size` must be a power of two, 8 or more; the result is the same on every run.
bool GenerateTexture(std::string_view name, int size, std::vector<uint8_t>& rgba);

}  // namespace gr
