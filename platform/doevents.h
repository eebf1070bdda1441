#pragma once

namespace pl {

// Lets pending window events run once, so that a status text is painted at once. A window
// may be closed by an event that runs here: hold windows in QPointer across it.
void DoEvents();

} // namespace pl
