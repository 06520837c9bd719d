#include "platform/render/font_set.hpp"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gr {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Sizes at a 720-pixel-high window; scaled with the height.
constexpr float kSizes[] = {15.0f, 22.0f, 32.0f, 46.0f, 68.0f};
constexpr float kGuiSize = 14.0f;

// Latin with its supplement, Cyrillic and its supplement, punctuation, arrows, the multiplication sign.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2010, 0x2027, 0x2030, 0x203A,
                           0x2190, 0x2193, 0x2212, 0x2212, 0x25B2, 0x25BC, 0};

float ScaleFor(float screenHeight) { return std::clamp(screenHeight / 720.0f, 0.5f, 4.0f); }

}  // namespace

FontSet::FontSet() : atlas_(std::make_unique<ImFontAtlas>()) {}
FontSet::~FontSet() = default;

std::string FontSet::FindFontFile() {
  std::string found;
#ifndef __EMSCRIPTEN__
  // A configuration of our own, destroyed after the look-up: the process-wide one would stay.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:lang=ru"));
    if (pat) {
      FcConfigSubstitute(config, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(config, pat, &result);
      if (match) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        bool russian = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                       FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ru")) != FcLangDifferentLang;
        if (russian && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
          std::string f(reinterpret_cast<const char*>(file));
          // ImGui reads TrueType and OpenType outlines only.
          auto ext = std::filesystem::path(f).extension().string();
          if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") found = f;
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
  }
#endif
  // The browser build carries this one font in its data package.
  if (found.empty() && std::filesystem::exists(kFallbackFont)) found = kFallbackFont;
  return found;
}

bool FontSet::Load(float screenHeight, std::string* error) {
  ImFontAtlas& atlas = *atlas_;
  atlas.Clear();
  // As high as the glyphs need, not the next power of two: up to half the texture saved.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  faces_.clear();
  gui_ = nullptr;
  builtFor_ = screenHeight;
  if (path_.empty()) path_ = FindFontFile();
  std::vector<char> file;
  if (!path_.empty()) {
    std::ifstream in(path_, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const float s = ScaleFor(screenHeight);
  bool ok = !file.empty();
  if (ok) {
    ImFontConfig cfg;
    // Read once for every size (the atlas copies it for each; those copies go after the build).
    cfg.FontDataOwnedByAtlas = false;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;
    const int bytes = static_cast<int>(file.size());
    gui_ = atlas.AddFontFromMemoryTTF(file.data(), bytes, kGuiSize, &cfg, kRanges);
    ok = gui_ != nullptr;
    for (float size : kSizes) {
      if (!ok) break;
      // Big glyphs need no horizontal oversampling; it only triples the atlas.
      cfg.OversampleH = size * s >= 30.0f ? 1 : 2;
      ImFont* f = atlas.AddFontFromMemoryTTF(file.data(), bytes, std::round(size * s), &cfg, kRanges);
      ok = f != nullptr;
      if (f) faces_.push_back(f);
    }
  }
  if (!ok) {
    if (error)
      *error = path_.empty() ? "no font with Cyrillic glyphs was found" : "cannot read the font " + path_;
    atlas.Clear();
    faces_.clear();
    gui_ = atlas.AddFontDefault();
    faces_.push_back(gui_);
  }
  if (!atlas.Build()) return false;
  // The glyphs are made: the faces' files and settings are needed no more (a new height rebuilds).
  atlas.ClearInputData();
  return ok;
}

bool FontSet::NeedsReload(float screenHeight) const {
  if (builtFor_ <= 0.0f) return true;
  float r = ScaleFor(screenHeight) / ScaleFor(builtFor_);
  return r < 0.85f || r > 1.18f;
}

ImFont* FontSet::Pick(float pixels) const {
  if (faces_.empty()) return ImGui::GetFont();
  for (ImFont* f : faces_)
    if (f->FontSize >= pixels * 0.92f) return f;
  return faces_.back();
}

bool FontSet::HasGlyph(unsigned int codepoint) const {
  if (faces_.empty()) return false;
  for (ImFont* f : faces_)
    if (!f->FindGlyphNoFallback(static_cast<ImWchar>(codepoint))) return false;
  return true;
}

}  // namespace gr
