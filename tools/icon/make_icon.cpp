// Draws the game's icon: one list of shapes written as an SVG and rasterised into PNGs of the
// sizes the desktop's icon theme asks for, so that every size shows the same picture.
//
//   make_icon OUTDIR SIZE...   writes OUTDIR/garage-racer.svg and OUTDIR/garage-racer-SIZE.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/render/png_writer.hpp"

namespace {

struct Rgba {
  float r, g, b, a;
};

struct RoundRect {
  float x, y, w, h, radius;
};
struct Circle {
  float cx, cy, radius;
};
struct Polygon {
  std::vector<std::pair<float, float>> points;
};
// One form with one flat colour. Shapes are painted in list order, so a later one covers an
// earlier one in both the SVG and the PNGs.
struct Shape {
  std::variant<RoundRect, Circle, Polygon> form;
  Rgba colour;
};

constexpr float kDesign = 64.0f;  // the drawing's own units: a 64 x 64 square

// Takes 0xRRGGBB and scales each byte to 0..1, so 0xd7263d has red 215 / 255, about 0.84. Alpha is
// passed apart and is not multiplied in here.
Rgba Hex(unsigned rgb, float alpha = 1.0f) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

// A red boxy saloon racing along a road under an evening sky, on a rounded tile.
std::vector<Shape> Icon() {
  // Coordinates are in design units with y growing downwards, and the order of the pushes is the
  // paint order, background first.
  std::vector<Shape> s;
  s.push_back({RoundRect{4, 4, 56, 56, 12}, Hex(0x6fb1e4)});  // sky, light at the horizon
  s.push_back({RoundRect{4, 4, 56, 22, 12}, Hex(0x3f7fc4)});  // deeper overhead
  // A square band from y 16 to 26 hides the rounded lower corners of the darker sky, so it ends in
  // a straight edge.
  s.push_back({Polygon{{{4, 16}, {60, 16}, {60, 26}, {4, 26}}}, Hex(0x3f7fc4)});
  s.push_back({RoundRect{4, 36, 56, 24, 12}, Hex(0x3b3f4a)});  // road
  // Does the same for the road's top corners along the horizon; its bottom corners stay round to
  // match the tile.
  s.push_back({Polygon{{{4, 36}, {60, 36}, {60, 46}, {4, 46}}}, Hex(0x3b3f4a)});
  for (float x : {8.0f, 22.0f, 36.0f, 50.0f})  // lane marks
    s.push_back({RoundRect{x, 53, 8, 2.2f, 1.1f}, Hex(0xf1f1e8)});
  // The lines share their left end and shorten downwards: widths 7, 5.4 and 3.8 for y 27, 31 and
  // 35.
  for (float y : {27.0f, 31.0f, 35.0f})  // speed lines
    s.push_back({RoundRect{6, y, 7 - (y - 27) * 0.4f, 1.6f, 0.8f}, Hex(0xffffff, 0.75f)});
  s.push_back({Polygon{{{12, 45},
                        {12, 36.5f},
                        {17, 34.6f},
                        {24, 34},
                        {28.5f, 26.5f},
                        {43, 26.5f},
                        {48.5f, 34},
                        {56.5f, 35.2f},
                        {58, 40},
                        {57.5f, 45}}},
               Hex(0xd7263d)});  // body
  s.push_back({Polygon{{{30, 28.3f}, {36.6f, 28.3f}, {36.6f, 33.6f}, {26.8f, 33.6f}}}, Hex(0xbfe3f2)});
  s.push_back({Polygon{{{38.2f, 28.3f}, {42.2f, 28.3f}, {46.4f, 33.6f}, {38.2f, 33.6f}}}, Hex(0xbfe3f2)});
  s.push_back({RoundRect{11.5f, 40.2f, 46.6f, 1.6f, 0.8f}, Hex(0xe8e8e8)});  // chrome strip
  s.push_back({RoundRect{54.8f, 36.4f, 2.8f, 2.6f, 0.6f}, Hex(0xffd166)});   // headlamp
  s.push_back({RoundRect{11.6f, 36.8f, 1.8f, 2.4f, 0.5f}, Hex(0xff8c42)});   // tail lamp
  // The wheel centres sit on the body's lower edge at y 45, so half of each tyre hangs below it.
  // The hub must follow its tyre or it would be hidden.
  for (float x : {20.0f, 48.0f}) {
    s.push_back({Circle{x, 45, 5.4f}, Hex(0x1a1a1f)});  // tyre
    s.push_back({Circle{x, 45, 2.4f}, Hex(0xc9ccd2)});  // hub
  }
  return s;
}

bool Inside(const Shape& shape, float x, float y) {
  if (const auto* r = std::get_if<RoundRect>(&shape.form)) {
    const float cx = std::clamp(x, r->x + r->radius, r->x + r->w - r->radius);
    const float cy = std::clamp(y, r->y + r->radius, r->y + r->h - r->radius);
    if (x < r->x || x > r->x + r->w || y < r->y || y > r->y + r->h) return false;
    // Distance is taken from the clamped point: on the sky tile (5, 5) clamps to (16, 16), and 242
    // exceeds 144, so that corner is cut away.
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r->radius * r->radius;
  }
  if (const auto* c = std::get_if<Circle>(&shape.form))
    return (x - c->cx) * (x - c->cx) + (y - c->cy) * (y - c->cy) <= c->radius * c->radius;
  const auto& pts = std::get<Polygon>(shape.form).points;
  bool in = false;
  // j trails i by one and starts at the last point, so the closing edge is tested without
  // repeating the first point in the list.
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto [xi, yi] = pts[i];
    const auto [xj, yj] = pts[j];
    // Even-odd rule: each edge crossed to the right of the point flips the answer. The first test
    // skips horizontal edges, so the division never sees yj equal to yi, and it counts a corner
    // shared by a rising pair of edges once.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Each pixel is the mean of a grid of samples, every sample the shapes painted over each other.
gr::PngImage Rasterise(const std::vector<Shape>& shapes, int size) {
  gr::PngImage image{size, size, 4, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
  // Small icons get 64 samples a pixel instead of 16, because at size 16 a pixel spans 4 design
  // units, more than the height of the chrome strip or a lane mark.
  const int grid = size <= 32 ? 8 : 4;
  const float unit = kDesign / static_cast<float>(size);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;  // premultiplied
      for (int sy = 0; sy < grid; ++sy)
        for (int sx = 0; sx < grid; ++sx) {
          // Samples sit at the centres of the grid cells: at size 64 with a grid of 4, the first
          // pixel is sampled at 0.125, 0.375, 0.625 and 0.875.
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / grid) * unit;
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / grid) * unit;
          float sr = 0, sg = 0, sb = 0, sa = 0;
          for (const Shape& shape : shapes)
            if (Inside(shape, x, y)) {
              const Rgba& c = shape.colour;
              // Source-over blending on premultiplied colour. A speed line (white, alpha 0.75)
              // over the light sky's red of 0.435 gives 0.75 + 0.435 * 0.25, about 0.86, and alpha
              // stays 1.
              sr = c.r * c.a + sr * (1 - c.a);
              sg = c.g * c.a + sg * (1 - c.a);
              sb = c.b * c.a + sb * (1 - c.a);
              sa = c.a + sa * (1 - c.a);
            }
          r += sr, g += sg, b += sb, a += sa;
        }
      const float n = static_cast<float>(grid * grid);
      // Rows run from the top, four bytes a pixel: at size 16, pixel (3, 2) starts at (2 * 16 + 3)
      // * 4 = 140.
      uint8_t* out = &image.pixels[(static_cast<size_t>(py) * size + px) * 4];
      const float alpha = a / n;
      auto channel = [&](float premultiplied) {
        // Dividing by alpha turns the mean back into straight colour, so a half-covered edge pixel
        // keeps its full hue and only its alpha drops. Fully clear pixels become 0 rather than
        // dividing by zero.
        const float straight = alpha > 0 ? premultiplied / n / alpha : 0.0f;
        return static_cast<uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
      };
      out[0] = channel(r);
      out[1] = channel(g);
      out[2] = channel(b);
      out[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    }
  return image;
}

std::string Svg(const std::vector<Shape>& shapes) {
  // %g keeps six significant digits and drops trailing zeros, so 2.2f is written as 2.2 and not
  // with its float rounding error.
  auto num = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return std::string(text);
  };
  auto fill = [&](const Rgba& c) {
    char text[64];
    std::snprintf(text, sizeof text, " fill=\"#%02x%02x%02x\"", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    // Opacity is written only for translucent colours, since SVG fills are opaque by default.
    return std::string(text) + (c.a < 1 ? " fill-opacity=\"" + num(c.a) + "\"" : "");
  };
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n";
  for (const Shape& shape : shapes) {
    if (const auto* r = std::get_if<RoundRect>(&shape.form))
      out += "  <rect x=\"" + num(r->x) + "\" y=\"" + num(r->y) + "\" width=\"" + num(r->w) + "\" height=\"" +
             num(r->h) + "\" rx=\"" + num(r->radius) + "\"" + fill(shape.colour) + "/>\n";
    else if (const auto* c = std::get_if<Circle>(&shape.form))
      out += "  <circle cx=\"" + num(c->cx) + "\" cy=\"" + num(c->cy) + "\" r=\"" + num(c->radius) + "\"" +
             fill(shape.colour) + "/>\n";
    else {
      out += "  <polygon points=\"";
      bool first = true;
      for (auto [x, y] : std::get<Polygon>(shape.form).points) {
        if (!first) out += ' ';
        out += num(x) + "," + num(y);
        first = false;
      }
      out += '"';
      out += fill(shape.colour) + "/>\n";
    }
  }
  return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  // At least one size is required. Bad arguments exit with 2, failed writes with 1.
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon OUTDIR SIZE...\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<Shape> shapes = Icon();
  // The directory must already exist, as opening a stream does not create it.
  std::ofstream svg(dir + "/garage-racer.svg", std::ios::binary);
  svg << Svg(shapes);
  // Flushing first brings out errors still held back by buffering; a failed open is caught here
  // too.
  if (!svg.flush()) {
    std::fprintf(stderr, "make_icon: cannot write %s/garage-racer.svg\n", dir.c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    // atoi gives 0 for text that is not a number, which the range check then refuses. Sizes are
    // handled one at a time, so a bad one leaves the earlier PNGs and the SVG written.
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "make_icon: \"%s\" is no icon size (8 to 1024)\n", argv[i]);
      return 2;
    }
    const std::string path = dir + "/garage-racer-" + std::to_string(size) + ".png";
    std::string error;
    if (!gr::WritePngFile(path, Rasterise(shapes, size), false, &error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
