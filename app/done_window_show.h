#pragma once
// Opens the done window (see done_window.h); Qt-free for the renderer.
void ShowDoneWindow();
