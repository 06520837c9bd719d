// A linked GLSL program from one of our shader bodies, with its uniform locations looked up once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/shader_sources.hpp"

namespace gr {

class ProgramCache;

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; false with the compiler's log in `error`. Needs a current GL context.
  /// With a cache, a stored binary of the same source is taken instead, and a new build stored.
  bool Build(ShaderDialect dialect, const ShaderBodies& bodies, std::string* error,
             std::string_view defines = {}, ProgramCache* cache = nullptr);
  /// Deletes the program (the context must still be current).
  void Release();
  uint32_t Id() const { return id_; }
  /// A uniform's location, -1 when the program has none of that name (optimised away).
  int Uniform(const char* name) const;

 private:
  uint32_t id_ = 0;
};

}  // namespace gr
