// Built only by the test GameCodeCannotCompileAgainstSdl: game code compiled as the race is must not
// find SDL, whose include path stays private to the platform's backends.
#include <SDL.h>

int ProbeSdlInGameCode() { return SDL_INIT_VIDEO; }
