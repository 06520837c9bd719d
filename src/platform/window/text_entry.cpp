#include "platform/window/text_entry.hpp"

#include <SDL.h>

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace gr {

void StartTextEntry(const std::string& text) {
  SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
  EM_ASM(
      {
        if (window.grTextEntry) window.grTextEntry(true, UTF8ToString($0));
      },
      text.c_str());
#else
  (void)text;
#endif
}

void StopTextEntry() {
  SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (window.grTextEntry) window.grTextEntry(false, "");
  });
#endif
}

bool TextEntryActive() { return SDL_IsTextInputActive(); }

}  // namespace gr

#ifdef __EMSCRIPTEN__
// What the page's hidden input received, as the keyboard events SDL would have made of it.
extern "C" {

EMSCRIPTEN_KEEPALIVE void gr_browser_text(const char* text) {
  // SDL's text events carry at most 31 bytes; a longer text is sent in pieces at character starts.
  const size_t size = sizeof(SDL_TextInputEvent::text) - 1;
  for (size_t at = 0, n = std::strlen(text); at < n;) {
    size_t take = n - at < size ? n - at : size;
    while (take > 0 && at + take < n && (static_cast<unsigned char>(text[at + take]) & 0xC0) == 0x80) --take;
    if (take == 0) break;
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::memcpy(ev.text.text, text + at, take);
    SDL_PushEvent(&ev);
    at += take;
  }
}

EMSCRIPTEN_KEEPALIVE void gr_browser_keys(int key, int count) {
  const SDL_Keycode sym = key == 8 ? SDLK_BACKSPACE : key == 13 ? SDLK_RETURN : SDLK_ESCAPE;
  for (int i = 0; i < count; ++i)
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      ev.key.keysym.sym = sym;
      ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
      SDL_PushEvent(&ev);
    }
}

}  // extern "C"
#endif
