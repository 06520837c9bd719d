/*
 * Turns a pair of shader bodies into a linked GL program, taking it from the program cache when it
 * can. Build makes the full texts, tries the cache under a key drawn from both, and compiles and
 * links only on a miss, storing the result for next time. A GL context must be current throughout,
 * including at destruction.
 */
#include "platform/render/gl_program.hpp"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2: OpenGL ES 3.0, which the shaders are written for as well
#else
#include <epoxy/gl.h>
#endif

#include <vector>

#include "platform/render/program_cache.hpp"

namespace gr {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint len = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  // The reported length counts the terminator, so 1 means an empty log. One zero byte is kept even
  // at length 0, so the buffer always ends as a string.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
  if (program)
    glGetProgramInfoLog(object, len, nullptr, log.data());
  else
    glGetShaderInfoLog(object, len, nullptr, log.data());
  return std::string(log.data());
}

GLuint Compile(GLenum stage, const std::string& text, std::string* error, std::string_view what) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error)
      *error = std::string(what) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader: " + InfoLog(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() { Release(); }

bool GlProgram::Build(ShaderDialect dialect, const ShaderBodies& bodies, std::string* error,
                      std::string_view defines, ProgramCache* cache) {
  // The old program goes first, so a failed build leaves id_ at 0 rather than the previous
  // program.
  Release();
  const std::string vertex = ShaderText(dialect, bodies.vertex, defines);
  const std::string fragment = ShaderText(dialect, bodies.fragment, defines);
  const bool cached = cache && cache->Usable();
  const uint64_t key = cached ? cache->Key(vertex, fragment) : 0;
  if (cached) {
    GLuint p = glCreateProgram();
    if (cache->Load(key, p)) {
      id_ = p;
      return true;
    }
    glDeleteProgram(p);
  }
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error, bodies.name);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error, bodies.name);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // The hint takes effect at the next link, so it has to come before glLinkProgram.
  if (cached) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  // Shaders still attached are only marked for deletion; GL frees them along with the program,
  // whether or not the link succeeded.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = std::string(bodies.name) + " program: " + InfoLog(p, true);
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  if (cached) cache->Store(key, p);
  return true;
}

void GlProgram::Release() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
}

// GL ignores uniform writes to location -1, so callers may set a name that was optimised out.
int GlProgram::Uniform(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }

}  // namespace gr
