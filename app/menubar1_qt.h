#pragma once
// Builds the Qt menu bar from MenuBar1's items. Quit ends the event loop with status 0; the Edit
// items act on the text widget that has the focus in the bar's window, and each time the Edit menu
// opens only those that can act there are enabled.
class QMenuBar;

namespace MenuBar1 {
void Build(QMenuBar& bar);
}  // namespace MenuBar1
