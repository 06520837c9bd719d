// The OpenGL API: epoxy's loader of OpenGL 3.3 on the desktop; in the browser WebGL 2, which is
// OpenGL ES 3.0 (the shaders compile for both).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace gr {

/// The current context's OpenGL version times ten (33 for 3.3).
int GlContextVersion();

/// What draws: the driver's renderer name. A browser hides it behind its own ("WebKit WebGL")
/// unless asked for the real one, which is what tells a software rasteriser.
std::string GlRendererName();

}  // namespace gr
