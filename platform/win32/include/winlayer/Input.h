// Keyboard state for the layer's input: the display backend (or a test) reports which keys are
// down, and GetKeyState answers from it.
#pragma once

namespace winlayer {

void SetKeyDown(int virtualKey, bool down);
// Every key up again.
void ResetKeyboardState();

}  // namespace winlayer
