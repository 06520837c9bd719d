#include "platform/persistent_files.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace gr {

void PersistFiles() {
#ifdef __EMSCRIPTEN__
  // browser_pre.js mounts the folder and defines the write-back.
  EM_ASM({
    if (Module.grPersistFiles) Module.grPersistFiles();
  });
#endif
}

}  // namespace gr
