/*
 * Keeps a browser's view filling its host widget, when the browser is set and again at each
 * resize.
 */
#include "engine/EngineBrowser.h"

#include <QResizeEvent>

namespace lv {

TWVWindowParent::TWVWindowParent(QWidget* parent) : QWidget(parent)
{
}

void TWVWindowParent::SetBrowser(TWVBrowser* browser)
{
    if (FBrowser == browser)
        return;
    // A view that has since moved to another host is left visible.
    if (FBrowser && FBrowser->View() && FBrowser->View()->parentWidget() == this)
        FBrowser->View()->hide();
    FBrowser = browser;
    if (!FBrowser)
        return;
    if (QWidget* view = FBrowser->View()) {
        if (view->parentWidget() != this)
            view->setParent(this);
        FitView();
        // setParent hides the widget, so show comes after it.
        view->show();
    }
}

void TWVWindowParent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitView();
}

void TWVWindowParent::FitView()
{
    if (FBrowser)
        if (QWidget* view = FBrowser->View())
            view->setGeometry(rect());
}

} // namespace lv
