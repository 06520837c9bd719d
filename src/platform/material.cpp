/*
 * Keeps one process-wide map from name to shared material: registration fills it, and lookups hand
 * out the same Material object to each caller.
 */
#include "platform/material.hpp"

#include <map>

namespace gr {
namespace {
std::map<std::string, MaterialPtr, std::less<>>& Catalogue() {
  static std::map<std::string, MaterialPtr, std::less<>> c;
  return c;
}
}  // namespace

MaterialPtr Resources::LoadMaterial(std::string_view name) {
  auto& c = Catalogue();
  auto it = c.find(name);
  return it == c.end() ? nullptr : it->second;
}

void Resources::RegisterMaterial(const std::string& name, MaterialPtr material) {
  // A repeated name replaces the entry; existing holders keep the old material.
  Catalogue()[name] = std::move(material);
}

void Resources::Clear() { Catalogue().clear(); }

}  // namespace gr
