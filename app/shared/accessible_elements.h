#pragma once

namespace mensurio {

// Gives assistive tools their own view of some kinds of item, where Qt Quick's says too much or
// too little: an AccessibleCover lists no controls while a modal panel covers them, a text field
// that masks its text (a password) shows the mask, as the screen does, never the text, a busy
// indicator is a busy progress bar named for what it waits on, and a screen is a pane, not a tab.
// Installed once, before the first window.
void installAccessibleElements();

} // namespace mensurio
