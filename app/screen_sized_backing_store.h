#pragma once

class QWidget;

namespace znt {

// Makes the backing store of the shown top-level `window` as large as the free area of its
// screen and writes it once, so that the first painting of the window maximised does not
// wait for thousands of fresh pages of shared memory to be mapped in. Qt's X11 backing
// store keeps its memory for any later size of more than half of it, and the window's next
// painting at its own size repaints all of it, so nothing of this reaches the screen.
// Elsewhere (other platforms, the window hidden or already as large) nothing happens.
void PrepareScreenSizedBackingStore(QWidget& window);

}  // namespace znt
