#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <array>

// The window's commands, one QAction each: its text with access letter, its
// keys, icon, tooltip and enabled or checked state live here and nowhere
// else. The menu bar, the tab toolbars and the keys a page hands over all
// use these same actions.

class QAction;
class QMenuBar;
class QWidget;

namespace lv {

enum class TCommand {
    // Datei
    OpenFile, SelectFolder, Print, SavePdf, SaveScreenshot, SaveHtml, Quit,
    // Seite
    Back, Forward, Reload, ReloadNoCache, Stop, Home, Go, Find, ZoomIn, ZoomOut, ZoomReset,
    // Browser
    NavigationVisible, FocusAddress, History, ScreenshotClipboard, Online, Script, Editor,
    DeleteCookies, ClearCache, CloseTab, NewTab, ReopenTab, NewWindow, DirDesktop, DirDocs,
    // Spezial
    ShowLog, ClearLog, ExportLog, AdBlocker,
    // Fenster
    FullScreen, ScreenLeft, ScreenRight, MidScreen, NextTab, PreviousTab,
    // Info
    Info, EngineLicence, Policy,
    // Keys without a menu item
    MenuBar, Tab1, Tab2, Tab3, Tab4, Tab5, Tab6, Tab7, Tab8, LastTab,
    Count
};

class TMainActions : public QObject {
    Q_OBJECT
public:
    // Makes every action as a child of Window and adds it to Window, so that
    // its keys work wherever the focus is in the window, with or without a
    // visible menu bar.
    explicit TMainActions(QWidget* Window);

    QAction* Action(TCommand Command) const { return FActions[static_cast<size_t>(Command)]; }
    QAction* operator[](TCommand Command) const { return Action(Command); }
    // The command an action stands for; Count for an action not made here.
    TCommand CommandOf(const QAction* Action) const;

    // Fills Bar with the menus in their order.
    void FillMenuBar(QMenuBar* Bar) const;
    // The actions of a tab's toolbar, left of the address field and right of it.
    QList<QAction*> ToolbarLeading() const;
    QList<QAction*> ToolbarTrailing() const;

    // The enabled action one of whose keys is Key; null when there is none
    // (the key then stays the page's).
    QAction* ActionForKey(const QKeySequence& Key) const;

    // In full screen Escape leaves it, and no longer stops a load.
    void SetFullScreenKeys(bool FullScreen);

    // The tab number (1..8, 9 for the last) of a tab key's command, else 0.
    static int TabNumber(TCommand Command);

private:
    QAction* Make(TCommand Command, const QString& Text, const QList<QKeySequence>& Keys,
                  const QString& Glyph = {}, bool Checkable = false);
    std::array<QAction*, static_cast<size_t>(TCommand::Count)> FActions{};
    QWidget* FWindow;
};

// Text for a tooltip: the action's text without access letter and dots, and
// its first key in brackets.
QString ActionToolTip(const QString& Text, const QKeySequence& Key);

} // namespace lv
