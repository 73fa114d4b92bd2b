#pragma once

namespace znt {

class TForm1;

// Puts the station menu on the window: a tool-strip button after the analysis button with
// "Новая станция…" (Ctrl+N), "Открыть станцию…" (Ctrl+O) and the recently opened folders,
// the keys working anywhere in the window; and the folder chooser the menu uses.
void InstallStationMenu(TForm1& form);

}  // namespace znt
