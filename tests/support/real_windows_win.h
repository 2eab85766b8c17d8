#pragma once
// What the test programs and benchmarks that drive real windows share:
// delivering the messages waiting for them and reading their pixels back.

class DibSurface;
class TWinControl;

// Delivers the messages waiting for this thread's windows.
void PumpMessages();
// Reads the window's pixels back from the screen into `surface`.
void CaptureWindow(TWinControl& window, DibSurface& surface);
