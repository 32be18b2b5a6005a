#include "browser/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace lv {

namespace {
TMessageBoxHook& Hook()
{
    static TMessageBoxHook hook;
    return hook;
}
} // namespace

void ShowMessageBox(const QString& text, QWidget* parent)
{
    if (auto hook = Hook()) {
        hook(text);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    // Over the window it speaks of, not in the middle of the screen: the
    // active window, else the program's first visible window.
    QPointer<QWidget> owner = parent ? parent : QApplication::activeWindow();
    if (!owner) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::Window) {
                owner = w;
                break;
            }
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner.data());
    box.exec();
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

} // namespace lv
