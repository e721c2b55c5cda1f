#pragma once

class QWidget;

// Moves the window to the middle of the available area (without panels) of
// the screen that holds it. A null window is left alone.
extern "C" void CenterWindow(QWidget* window);
