#include "content/content.hpp"

#include "platform/engine.hpp"

namespace gr {

void RegisterContent(Engine& engine) { (void)engine; }

}  // namespace gr
