#pragma once

namespace znt {

class TForm1;

// Puts undo (Ctrl+Z) and redo (Ctrl+Y) on the window, working anywhere in it but in a
// text editor (a cell's, the log), which keeps those keys for its own text, and on the
// grid's context menu; and has the data source record every stored change for them.
void InstallUndo(TForm1& form);

}  // namespace znt
