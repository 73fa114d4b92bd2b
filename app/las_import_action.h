#pragma once

namespace znt {

class TForm1;

// Puts the LAS import on the window: Ctrl+I anywhere in it and the grid's context menu
// item "Импорт LAS…" both run ImportLas.
void InstallLasImport(TForm1& form);

// Stores a pending grid edit, opens the import dialog over the commands' cursor and, when
// points were imported, shows them in the grid and the graph (opening the table when the
// import created it).
void ImportLas(TForm1& form);

}  // namespace znt
