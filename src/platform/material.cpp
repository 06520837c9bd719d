/*
 * Keeps materials and texture definitions in two process-wide maps by name; lookups never insert,
 * and a miss gives nullptr.
 */
#include "platform/material.hpp"

#include <map>

namespace gr {
namespace {
// Built on first call, so it is ready even during static initialisation; std::less<> lets find
// take a string_view without making a std::string.
std::map<std::string, MaterialPtr, std::less<>>& Catalogue() {
  static std::map<std::string, MaterialPtr, std::less<>> c;
  return c;
}
std::map<std::string, TextureDefinition, std::less<>>& Textures() {
  static std::map<std::string, TextureDefinition, std::less<>> t;
  return t;
}
}  // namespace

MaterialPtr Resources::LoadMaterial(std::string_view name) {
  auto& c = Catalogue();
  auto it = c.find(name);
  return it == c.end() ? nullptr : it->second;
}

void Resources::RegisterMaterial(const std::string& name, MaterialPtr material) {
  Catalogue()[name] = std::move(material);
}

void Resources::DefineTexture(const std::string& name, TextureDefinition definition) {
  Textures()[name] = std::move(definition);
}

const TextureDefinition* Resources::FindTexture(std::string_view name) {
  auto& t = Textures();
  auto it = t.find(name);
  // Map nodes stay put, so defining other names leaves this pointer valid.
  return it == t.end() ? nullptr : &it->second;
}

std::vector<std::string> Resources::TextureNames() {
  std::vector<std::string> names;
  for (const auto& [name, definition] : Textures()) names.push_back(name);
  return names;
}

// Drops only the catalogue's references: a material whose MaterialPtr is held elsewhere lives on.
void Resources::Clear() { Catalogue().clear(); }

}  // namespace gr
