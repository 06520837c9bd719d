/*
 * Answers questions about the current GL context, so one must be current on the calling thread.
 */
#include "platform/render/gl.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace gr {

int GlContextVersion() {
#ifdef __EMSCRIPTEN__
  return 30;  // WebGL 2
#else
  return epoxy_gl_version();
#endif
}

std::string GlRendererName() {
#ifdef __EMSCRIPTEN__
  char name[256] = {};
  EM_ASM(
      {
        var gl = GLctx;
        var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        var text = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : "";
        stringToUTF8(text, $0, $1);
      },
      name, sizeof name);
  return name;
#else
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString returns null on failure, and a std::string cannot be built from null; the caller
  // gets an empty name.
  return name ? name : "";
#endif
}

}  // namespace gr
