#pragma once

namespace mensurio {

// Gives assistive tools their own view of two kinds of item, where Qt Quick's says too much:
// an AccessibleCover lists no controls while a modal panel covers them, and a text field that
// masks its text (a password) shows the mask, as the screen does, never the text. Installed
// once, before the first window.
void installAccessibleElements();

} // namespace mensurio
