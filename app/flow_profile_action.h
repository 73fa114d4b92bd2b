#pragma once

namespace znt {

class TForm1;

// Puts the flow profile over depth on the window: Ctrl+L anywhere in it opens
// "Профиль по глубине" (one window, raised when open already).
void InstallFlowProfile(TForm1& form);

}  // namespace znt
