/*
 * Builds the window's commands as QActions and serves them to the menu bar, the toolbars and key
 * lookups. The constructor sends every command through Make, which stores the action in FActions
 * at the command's enum value; the other methods read that array and rely on all its slots being
 * filled. Icons come in two layers: drawn ones are set first, and the desktop theme's icons then
 * replace them where they exist. Because menus and toolbars share the same action objects, a
 * change to an action's enabled state, check mark or keys shows in all of them.
 */
#include "ui/MainActions.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace lv {

namespace {

using K = QKeySequence;

// A toolbar icon drawn from one character, in the palette's text colour, so
// that the buttons look alike with or without an icon theme.
QIcon GlyphIcon(const QString& glyph)
{
    QIcon icon;
    // One pixmap for each size lets QIcon pick a sharp one instead of scaling. The colour is fixed
    // when the icon is drawn, so a later palette change does not recolour it.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font;
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola"), QStringLiteral("sans-serif")});
        // Three quarters of the icon's height leaves a margin around the character: 12 pixels at
        // size 16, 36 at size 48.
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.setPen(QApplication::palette().color(QPalette::ButtonText));
        painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
        // Painting has to end before the pixmap is handed over, since QIcon keeps a copy and a
        // pixmap must not be copied while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// An icon drawn at the usual sizes in the palette's text colour.
template <typename TDraw>
QIcon DrawnIcon(TDraw draw)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The callback gets the edge length and draws in fractions of it, so one drawing serves
        // all four sizes.
        draw(painter, qreal(size), QApplication::palette().color(QPalette::ButtonText));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A house: roof, walls and a door.
QIcon HomeIcon()
{
    return DrawnIcon([](QPainter& p, qreal s, const QColor& colour) {
        // The line grows with the icon but stays at least one pixel wide: about 1.3 at size 16, 4
        // at size 48.
        QPen pen(colour, std::max(1.0, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPointF roof[] = {{s * 0.10, s * 0.50}, {s * 0.50, s * 0.12}, {s * 0.90, s * 0.50}};
        p.drawPolyline(roof, 3);
        p.drawRect(QRectF(s * 0.22, s * 0.46, s * 0.56, s * 0.42));
        p.setBrush(colour);
        // The door is centred (0.43 + 0.07 = 0.50) and ends at 0.62 + 0.26 = 0.88, the same height
        // as the foot of the walls at 0.46 + 0.42.
        p.drawRect(QRectF(s * 0.43, s * 0.62, s * 0.14, s * 0.26));
    });
}

// A sheet with a folded corner and a red "PDF" label across it.
QIcon PdfIcon()
{
    return DrawnIcon([](QPainter& p, qreal s, const QColor& colour) {
        QPen pen(colour, std::max(1.0, s / 16), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(QApplication::palette().color(QPalette::Base));
        // Left, right, top and bottom edge of the sheet, and the size of the fold. The outline
        // cuts the top right corner by the fold, and the polyline after it draws the two inner
        // edges of the flap.
        const qreal l = s * 0.18, r = s * 0.82, t = s * 0.06, b = s * 0.94, fold = s * 0.22;
        const QPointF sheet[] = {{l, t}, {r - fold, t}, {r, t + fold}, {r, b}, {l, b}};
        p.drawPolygon(sheet, 5);
        const QPointF corner[] = {{r - fold, t}, {r - fold, t + fold}, {r, t + fold}};
        p.drawPolyline(corner, 3);
        // The label reaches from 0.04 to 0.96 and so sticks out past the sheet's 0.18 to 0.82. It
        // has to be drawn after the sheet, whose filled area would cover it.
        const QRectF label(s * 0.04, s * 0.50, s * 0.92, s * 0.32);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.drawRect(label);
        QFont font;
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
        font.setBold(true);
        // The lower limit keeps the letters from shrinking further at the smallest size: 16 * 0.28
        // is cut to 4 and raised to 5, while size 48 gives 13.
        font.setPixelSize(std::max(5, int(s * 0.28)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(label, Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

// A printer: its body, the sheet going in at the top and coming out below.
QIcon PrintIcon()
{
    return DrawnIcon([](QPainter& p, qreal s, const QColor& colour) {
        QPen pen(colour, std::max(1.0, s / 14), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The upper sheet ends at 0.08 + 0.28 = 0.36, exactly where the printer's body begins.
        p.drawRect(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.28));
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.36, s * 0.84, s * 0.36), s * 0.06, s * 0.06);
        // The lower sheet is filled and drawn last, so it hides the part of the body's bottom edge
        // it crosses: the body ends at 0.72, the sheet runs from 0.58 to 0.92.
        p.setBrush(QApplication::palette().color(QPalette::Base));
        p.drawRect(QRectF(s * 0.28, s * 0.58, s * 0.44, s * 0.34));
    });
}

// The desktop's icon for a standard name (freedesktop naming), else the
// program's own.
QIcon ThemedIcon(const char* name, const QIcon& fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

} // namespace

// Works on the menu text: "&Drucken ..." with Ctrl+P becomes "Drucken (Ctrl+P)", the key written
// as the platform does.
QString ActionToolTip(const QString& Text, const QKeySequence& Key)
{
    QString tip = Text;
    // "&&" stands for a shown "&"; a single "&" marks the access letter.
    tip.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // Safe for shown ampersands only because the pairs were swapped for a placeholder first: "A &&
    // &B" passes through the placeholder form and ends as "A & B".
    tip.remove(QLatin1Char('&'));
    tip.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    // Removes exactly the four characters of the space and three dots, and only at the end of the
    // text.
    if (tip.endsWith(QLatin1String(" ...")))
        tip.chop(4);
    // An action without keys gets no brackets.
    if (!Key.isEmpty())
        tip += QStringLiteral(" (%1)").arg(Key.toString(QKeySequence::NativeText));
    return tip;
}

// The order matters: all Make calls come first, because the icon loop and the disabling loop at
// the end fetch actions from FActions. A command added to the enum needs a Make call here, since
// ActionForKey follows every slot without a null check.
TMainActions::TMainActions(QWidget* Window) : QObject(Window), FWindow(Window)
{
    using C = TCommand;
    // Held as int so that a modifier and a key combine by a plain bitwise or into the one number a
    // key sequence is made from.
    const int Ctrl = Qt::CTRL;
    const int Shift = Qt::SHIFT;
    const int Alt = Qt::ALT;

    Make(C::OpenFile, tr("Datei ö&ffnen ..."), {K(Ctrl | Qt::Key_O)});
    Make(C::SelectFolder, tr("&Lokalen Ordner-Inhalt auflisten ..."), {});
    Make(C::Print, tr("&Drucken ..."), {K(Ctrl | Qt::Key_P)})->setIcon(PrintIcon());
    Make(C::SavePdf, tr("&PDF speichern unter ..."), {})->setIcon(PdfIcon());
    Make(C::SaveScreenshot, tr("&Screenshot speichern unter ..."), {});
    Make(C::SaveHtml, tr("&HTML speichern unter ..."), {});
    Make(C::Quit, tr("Programm &beenden"), {});

    Make(C::Back, tr("&Zurück"), {K(Alt | Qt::Key_Left), K(Qt::Key_Back)}, QStringLiteral("\u2190"));
    Make(C::Forward, tr("&Vorwärts"), {K(Alt | Qt::Key_Right), K(Qt::Key_Forward)}, QStringLiteral("\u2192"));
    // The first key of a list is the one the tooltip names, here F5; the others work just the
    // same.
    Make(C::Reload, tr("&Neu laden"), {K(Qt::Key_F5), K(Ctrl | Qt::Key_R), K(Qt::Key_Reload), K(Qt::Key_Refresh)},
         QStringLiteral("\u21BB"));
    Make(C::ReloadNoCache, tr("Ohne &Cache neu laden"), {K(Ctrl | Qt::Key_F5), K(Ctrl | Shift | Qt::Key_R)});
    // SetFullScreenKeys repeats this key list when full screen ends, so a change here has to be
    // made there too.
    Make(C::Stop, tr("Laden a&bbrechen"), {K(Qt::Key_Escape), K(Qt::Key_Stop)}, QStringLiteral("\u2715"));
    Make(C::Home, tr("&Startseite"), {K(Alt | Qt::Key_Home), K(Qt::Key_HomePage)})->setIcon(HomeIcon());
    Make(C::Go, tr("Adresse &aufrufen"), {}, QStringLiteral("\u21B5"));
    Make(C::Find, tr("&Auf der Seite suchen ..."), {K(Ctrl | Qt::Key_F)});
    // On many keyboards plus shares a key with the equals sign, so zooming in also answers to that
    // key without Shift and to plus reported together with Shift.
    Make(C::ZoomIn, tr("Ver&größern"), {K(Ctrl | Qt::Key_Plus), K(Ctrl | Qt::Key_Equal), K(Ctrl | Shift | Qt::Key_Plus)});
    Make(C::ZoomOut, tr("Ver&kleinern"), {K(Ctrl | Qt::Key_Minus)});
    Make(C::ZoomReset, tr("&Originalgröße"), {K(Ctrl | Qt::Key_0)});

    // setChecked has an effect only on a checkable action, which Make has already seen to through
    // its last argument.
    Make(C::NavigationVisible, tr("Navigationsbereich &sichtbar"), {}, {}, true)->setChecked(true);
    Make(C::FocusAddress, tr("in &Adressfeld springen"), {K(Ctrl | Qt::Key_L), K(Alt | Qt::Key_D), K(Qt::Key_F6)});
    Make(C::History, tr("&Verlauf aufrufen"), {});
    Make(C::ScreenshotClipboard, tr("Screenshot in &Zwischenablage kopieren"), {});
    // The checkable commands from here on start unchecked; whoever owns the setting has to set the
    // mark.
    Make(C::Online, tr("&Online-Zugriff zulassen"), {}, {}, true);
    Make(C::Script, tr("&JavaScript zulassen"), {}, {}, true);
    Make(C::Editor, tr("Bearbeitungs&modus"), {}, {}, true);
    Make(C::DeleteCookies, tr("Alle &Cookies löschen"), {});
    Make(C::ClearCache, tr("Cac&he löschen"), {});
    Make(C::CloseTab, tr("Tab sch&ließen"), {K(Ctrl | Qt::Key_W), K(Ctrl | Qt::Key_F4)}, QStringLiteral("\u2716"));
    Make(C::NewTab, tr("Neuer &Tab"), {K(Ctrl | Qt::Key_T)}, QStringLiteral("+"));
    Make(C::ReopenTab, tr("Geschlossenen Tab &wieder öffnen"), {K(Ctrl | Shift | Qt::Key_T)});
    Make(C::NewWindow, tr("Neues &Fenster"), {K(Ctrl | Qt::Key_N)});
    Make(C::DirDesktop, tr("Verzeichnis: &Desktop"), {});
    Make(C::DirDocs, tr("Verzeichnis: Dok&umente"), {});

    Make(C::ShowLog, tr("&Log anzeigen"), {});
    Make(C::ClearLog, tr("Log l&öschen"), {});
    Make(C::ExportLog, tr("Log &exportieren ..."), {});
    Make(C::AdBlocker, tr("&Werbe-Blocker"), {}, {}, true);

    Make(C::FullScreen, tr("&Vollbild"), {K(Qt::Key_F11)}, {}, true);
    Make(C::ScreenLeft, tr("Bildschirmhälfte &links"), {});
    Make(C::ScreenRight, tr("Bildschirmhälfte &rechts"), {});
    Make(C::MidScreen, tr("Bild&mitte"), {});
    Make(C::NextTab, tr("&Nächster Tab"), {K(Ctrl | Qt::Key_Tab), K(Ctrl | Qt::Key_PageDown)});
    // Qt usually reports Shift+Tab as Backtab, so both spellings are listed for the backward step.
    Make(C::PreviousTab, tr("Vor&heriger Tab"),
         {K(Ctrl | Qt::Key_PageUp), K(Ctrl | Shift | Qt::Key_Backtab), K(Ctrl | Shift | Qt::Key_Tab)});

    Make(C::Info, tr("&Info zum Programm"), {K(Qt::Key_F1)});
    Make(C::EngineLicence, tr("&Lizenzbedingungen der Browser-Engine"), {});
    Make(C::Policy, tr("&Richtlinien"), {});

    Make(C::MenuBar, tr("Menüleiste"), {K(Qt::Key_F10)});
    static const int digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                 Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
    // Counts through the enum from Tab1, so Tab1 to LastTab must stay consecutive and in this
    // order. For i = 0 this makes Tab1 with Ctrl+1 and Alt+1; for i = 8 it reaches LastTab with
    // the digit 9.
    for (int i = 0; i < 9; ++i)
        Make(static_cast<C>(static_cast<int>(C::Tab1) + i),
             i < 8 ? tr("Tab %1").arg(i + 1) : tr("Letzter Tab"), {K(Ctrl | digits[i]), K(Alt | digits[i])});

    // The toolbar's icons come from the desktop's icon theme; where it has
    // none, the program's own stand in.
    const struct {
        C Command;
        const char* Name;
    } themed[] = {{C::Back, "go-previous"},  {C::Forward, "go-next"},    {C::Stop, "process-stop"},
                  {C::Reload, "view-refresh"}, {C::Home, "go-home"},    {C::NewTab, "tab-new"},
                  {C::Go, "go-jump"},         {C::Print, "document-print"}, {C::SavePdf, "application-pdf"},
                  {C::CloseTab, "window-close"}};
    // The fallback is the icon the action already carries. Every command in the table got a drawn
    // one above, so none of these toolbar buttons stays blank without a theme.
    for (const auto& t : themed)
        Action(t.Command)->setIcon(ThemedIcon(t.Name, Action(t.Command)->icon()));

    // Nothing to stop and nowhere to go until a page loads.
    for (C c : {C::Back, C::Forward, C::Stop})
        Action(c)->setEnabled(false);
}

// Creates one action, attaches it to the window and files it under its command. The returned
// pointer lets the constructor add an icon or a check mark; the window owns the action.
QAction* TMainActions::Make(TCommand Command, const QString& Text, const QList<QKeySequence>& Keys,
                            const QString& Glyph, bool Checkable)
{
    auto* action = new QAction(Text, FWindow);
    // The name is built from the enum value, for example "Action0" for OpenFile, so inserting a
    // command shifts the names of those after it.
    action->setObjectName(QStringLiteral("Action%1").arg(static_cast<int>(Command)));
    action->setShortcuts(Keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(Checkable);
    if (!Glyph.isEmpty())
        action->setIcon(GlyphIcon(Glyph));
    // Without keys, value(0) gives an empty sequence instead of reading past the list.
    action->setToolTip(ActionToolTip(Text, Keys.value(0)));
    // A shortcut with window context works only once its action belongs to a widget of that
    // window, so this call is what makes the keys live even without a menu.
    FWindow->addAction(action);
    FActions[static_cast<size_t>(Command)] = action;
    return action;
}

// Compares pointers, not texts. Null also gives Count, because the constructor leaves no slot
// empty.
TCommand TMainActions::CommandOf(const QAction* Action) const
{
    for (size_t i = 0; i < FActions.size(); ++i)
        if (FActions[i] == Action)
            return static_cast<TCommand>(i);
    return TCommand::Count;
}

void TMainActions::FillMenuBar(QMenuBar* Bar) const
{
    using C = TCommand;
    // Count is free for this use because it names no action; it has to be caught before Action(c),
    // where it would index one past the end of the array.
    const C sep = C::Count;  // a separator between two groups of items
    const auto menu = [&](const QString& title, std::initializer_list<C> items) {
        // The menu bar owns the menus it creates, while the actions put in them still belong to
        // the window.
        QMenu* m = Bar->addMenu(title);
        for (C c : items) {
            if (c == sep)
                m->addSeparator();
            else
                m->addAction(Action(c));
        }
    };
    // Alt+D is the address field's, as in every browser: "Datei" opens with Alt+E.
    menu(tr("Dat&ei"), {C::OpenFile, C::SelectFolder, sep, C::Print, C::SavePdf, C::SaveScreenshot, C::SaveHtml,
                        sep, C::Quit});
    // Go has no entry here or in the other menus and is reached from the toolbar, beside the
    // address field.
    menu(tr("&Seite"), {C::Back, C::Forward, C::Reload, C::ReloadNoCache, C::Stop, C::Home, sep, C::Find, sep,
                        C::ZoomIn, C::ZoomOut, C::ZoomReset});
    menu(tr("&Browser"), {C::NavigationVisible, C::FocusAddress, sep, C::History, C::ScreenshotClipboard, sep,
                          C::Online, C::Script, C::Editor, sep, C::DeleteCookies, C::ClearCache, sep,
                          C::CloseTab, C::NewTab, C::ReopenTab, C::NewWindow, sep, C::DirDesktop, C::DirDocs});
    menu(tr("S&pezial"), {C::ShowLog, C::ClearLog, C::ExportLog, C::AdBlocker});
    menu(tr("&Fenster"), {C::FullScreen, C::ScreenLeft, C::ScreenRight, C::MidScreen, sep, C::NextTab,
                          C::PreviousTab});
    menu(tr("&Info"), {C::Info, C::EngineLicence, C::Policy});
}

// The order of the list is the order of the buttons, as it is for ToolbarTrailing.
QList<QAction*> TMainActions::ToolbarLeading() const
{
    using C = TCommand;
    return {Action(C::Back), Action(C::Forward), Action(C::Stop), Action(C::Reload), Action(C::Home),
            Action(C::NewTab)};
}

QList<QAction*> TMainActions::ToolbarTrailing() const
{
    using C = TCommand;
    return {Action(C::Go), Action(C::Print), Action(C::SavePdf), Action(C::CloseTab)};
}

// Compares the whole sequence with each key of each action, in enum order, and returns the first
// match. Disabled actions are passed over: while Stop is disabled and the window is not in full
// screen, Escape finds nothing.
QAction* TMainActions::ActionForKey(const QKeySequence& Key) const
{
    for (QAction* action : FActions)
        if (action->isEnabled() && action->shortcuts().contains(Key))
            return action;
    return nullptr;
}

// Escape must belong to one action at a time, because Qt treats a shortcut shared by two enabled
// actions as ambiguous and triggers neither. It therefore moves from Stop to FullScreen and back.
void TMainActions::SetFullScreenKeys(bool FullScreen)
{
    QAction* stop = Action(TCommand::Stop);
    QAction* full = Action(TCommand::FullScreen);
    if (FullScreen) {
        // setShortcuts replaces the whole list, so the keys that stay, Stop and F11, have to be
        // named again in both branches.
        stop->setShortcuts({K(Qt::Key_Stop)});
        full->setShortcuts({K(Qt::Key_F11), K(Qt::Key_Escape)});
    } else {
        stop->setShortcuts({K(Qt::Key_Escape), K(Qt::Key_Stop)});
        full->setShortcuts({K(Qt::Key_F11)});
    }
}

// Uses the same consecutive enum values as the constructor's loop: Tab3 is 2 past Tab1 and gives
// 3, LastTab gives 9. MenuBar, just before Tab1, gives -1 and Count gives 9, both outside the
// range and so 0.
int TMainActions::TabNumber(TCommand Command)
{
    const int n = static_cast<int>(Command) - static_cast<int>(TCommand::Tab1);
    return n >= 0 && n < 9 ? n + 1 : 0;
}

} // namespace lv
