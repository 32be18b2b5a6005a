#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's one plain modal message box, for its internal failures
// (the engine that cannot start, "There are already 16 scripts running.", ...).
// Everything that shows such a box goes through here, so tests can take the
// messages instead of a dialog that would wait for a click.

namespace lv {

// Shows text in a modal box with an OK button over parent (the active window
// when none) and returns when the user closes it. Without a GUI application
// the text goes to the warning log instead. With a hook installed, only the
// hook is called.
void ShowMessageBox(const QString& text, QWidget* parent = nullptr);

// Receives every message instead of the dialog; empty = show dialogs.
using TMessageBoxHook = std::function<void(const QString& text)>;
// Installs hook and returns the one it replaces.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

} // namespace lv
