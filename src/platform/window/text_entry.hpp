// Text entry while a text field has the focus: SDL's text events, and in the browser the phone's
// on-screen keyboard, which the page raises with a hidden input holding the field's text.
#pragma once

#include <string>

namespace gr {

/// Starts taking text for a field that holds `text`.
void StartTextEntry(const std::string& text);
void StopTextEntry();
bool TextEntryActive();

}  // namespace gr
