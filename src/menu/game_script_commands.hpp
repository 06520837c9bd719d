// The automation commands that know the race, added to a UiScript on top of the platform's:
//   wait-until-results [max-frames]   until the live race has its results (default 54000 frames)
//   autopilot on|off                  from the start signal on, the player's car is driven by its
//                                     AiDriver along its route instead of by its UserDriver
#pragma once

namespace gr {

class UiScript;

void AddGameScriptCommands(UiScript& script);

}  // namespace gr
