/*
 * Keeps linked GL programs as files made of a fixed header and the driver's binary, and hands them
 * back to GL on a later start. Load and Store both begin with Usable, which questions the context
 * once and fills driver_, the text that Key hashes ahead of the sources, so Usable has to run
 * before Key for the driver to count in the key. Load lets GL see the bytes after the header and
 * checksum have matched, and the driver's own link status has the last word. A failure at any step
 * ends in false or a plain return, with no exception from the file calls used here.
 */
#include "platform/render/program_cache.hpp"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2: OpenGL ES 3.0, which the shaders are written for as well
#else
#include <epoxy/gl.h>
#endif
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/log.hpp"

namespace gr {
namespace {

constexpr char kMagic[4] = {'G', 'R', 'P', 'B'};
constexpr uint32_t kVersion = 1;
// A program binary larger than this is no program of ours.
constexpr uint32_t kLargest = 64u << 20;

// Written and read as raw bytes: 4 + 4 + 8 + 4 + 4 + 8 = 32, with no padding between the fields. A
// change of layout needs a new kVersion, or old files would be read with the wrong fields.
struct Header {
  char magic[4];
  uint32_t version;
  uint64_t key;
  uint32_t format;
  uint32_t size;
  uint64_t checksum;
};

// Not called in the browser, where there are no program binaries to key.
[[maybe_unused]] std::string GlString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

// The bound of 16 ends the loop even when a context goes on reporting errors.
void ClearGlErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

uint64_t Fnv1a(const void* data, size_t size, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

ProgramCache::ProgramCache(std::string folder) : folder_(std::move(folder)) {}

bool ProgramCache::Usable() {
  // usable_ is -1 until asked, then 0 or 1. It is set to 0 before the checks, so each early return
  // below leaves a lasting no.
  if (usable_ >= 0) return usable_ == 1;
  usable_ = 0;
  if (folder_.empty()) return false;
#ifdef __EMSCRIPTEN__
  return false;  // WebGL 2 hands out no program binaries
#else
  const int version = epoxy_gl_version();
  const bool api = epoxy_is_desktop_gl()
                       ? version >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                       : version >= 30;
  if (!api) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  ClearGlErrors();
  if (formats <= 0) return false;
  // A binary is only good for the driver that made it: its identity is part of every key.
  driver_ = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) + "\n" +
            GlString(GL_SHADING_LANGUAGE_VERSION);
  usable_ = 1;
  return true;
#endif
}

uint64_t ProgramCache::Key(const std::string& vertex, const std::string& fragment) const {
  // The zero byte between the parts marks where one ends: without it, sources "ab" + "c" and "a" +
  // "bc" would hash alike.
  uint64_t h = Fnv1a(driver_.data(), driver_.size());
  h = Fnv1a("\0", 1, h);
  h = Fnv1a(vertex.data(), vertex.size(), h);
  h = Fnv1a("\0", 1, h);
  return Fnv1a(fragment.data(), fragment.size(), h);
}

std::string ProgramCache::PathOf(uint64_t key) const {
  char name[32];
  // 16 hex digits, ".bin" and the terminator take 21 of the 32 bytes.
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
  return folder_ + "/" + name;
}

bool ProgramCache::Load(uint64_t key, uint32_t program) {
  if (!Usable()) return false;
  std::ifstream in(PathOf(key), std::ios::binary);
  if (!in) return false;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
  // The size is checked here because the next step allocates that much; a damaged header must not
  // ask for gigabytes.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.key != key ||
      h.size == 0 || h.size > kLargest)
    return false;
  std::vector<char> data(h.size);
  if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return false;
  if (Fnv1a(data.data(), data.size()) != h.checksum) return false;
  glProgramBinary(program, h.format, data.data(), static_cast<GLsizei>(data.size()));
  GLint linked = 0;
  // The driver may refuse a binary it once made, for instance after an update, and says so through
  // the link status.
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  ClearGlErrors();
  if (!linked) return false;
  ++loaded_;
  return true;
}

void ProgramCache::Store(uint64_t key, uint32_t program) {
  if (!Usable()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<uint32_t>(length) > kLargest) {
    ClearGlErrors();
    return;
  }
  std::vector<char> data(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, data.data());
  ClearGlErrors();
  if (written <= 0) return;
  // The driver may write fewer bytes than it announced; the checksum and the size cover what was
  // written.
  data.resize(static_cast<size_t>(written));
  const Header h{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]},
                 kVersion,
                 key,
                 format,
                 static_cast<uint32_t>(data.size()),
                 Fnv1a(data.data(), data.size())};
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Written aside and moved into place: a start that is cut short leaves no half file.
  const std::string path = PathOf(key), temp = path + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      Log::Write("shader cache: cannot write " + temp);
      return;
    }
  }
  std::filesystem::rename(temp, path, ec);
  // A failed move takes the temporary file away, so stored_ counts files that reached their final
  // name.
  if (ec) {
    std::filesystem::remove(temp, ec);
    return;
  }
  ++stored_;
}

}  // namespace gr
