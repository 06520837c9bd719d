// The UI font: a face with Cyrillic glyphs found through fontconfig, loaded into Dear ImGui's
// atlas at a few pixel sizes that follow the window height, so text stays sharp from a phone-sized
// window to a large monitor. The atlas is the set's own (hand it to ImGui::CreateContext); building
// it touches no ImGui context, so it may run on another thread while the window opens. The atlas
// texture is the window's business.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace gr {

class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  ImFontAtlas* Atlas() const { return atlas_.get(); }

  /// The font file: fontconfig's match for "DejaVu Sans" in Russian, else the DejaVu path,
  /// else empty (ImGui's built-in font, which has no Cyrillic).
  static std::string FindFontFile();

  /// Rebuilds the font atlas for a window `screenHeight` pixels high. False (with the built-in
  /// font loaded instead) when the file cannot be read.
  bool Load(float screenHeight, std::string* error);
  /// The window height moved far enough from the one the atlas was built for to rebuild it.
  bool NeedsReload(float screenHeight) const;

  /// The loaded face best suited to draw text `pixels` high (drawn at that size, scaled).
  ImFont* Pick(float pixels) const;
  /// The small face of the immediate-mode GUI, whose controls have fixed pixel sizes.
  ImFont* GuiFont() const { return gui_; }
  const std::string& Path() const { return path_; }
  /// Whether the atlas holds a glyph for this code point (checked by the tests for Cyrillic).
  bool HasGlyph(unsigned int codepoint) const;

 private:
  std::unique_ptr<ImFontAtlas> atlas_;
  std::string path_;
  float builtFor_ = 0.0f;
  std::vector<ImFont*> faces_;  // ascending size
  ImFont* gui_ = nullptr;
};

}  // namespace gr
