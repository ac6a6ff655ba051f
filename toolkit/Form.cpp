// Top-level windows: their look, their title bar, showing and hiding, and
// the activation that the game hears as GotFocus.
#include "toolkit/Form.h"

#include "toolkit/Program.h"

#include <QCloseEvent>
#include <QPalette>

namespace toolkit {

namespace {

Qt::WindowFlags titleBarFlags(const FormDesign &design)
{
    // A title and a border, and no close button: the game ends through its
    // quit buttons only.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (design.minMaxButtons)
        flags |= Qt::WindowMinMaxButtonsHint;
    return flags;
}

} // namespace

Form::Form(const FormDesign &design)
    : QWidget(nullptr, titleBarFlags(design))
    , m_design(design)
{
    setWindowTitle(design.caption);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(design.client);
    if (design.border == Border::Fixed)
        setFixedSize(design.client.size());
}

void Form::Show()
{
    show();
    raise();
    activateWindow();
}

void Form::Hide()
{
    hide();
}

void Form::Refresh()
{
    repaint();
}

bool Form::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !failing())
        GotFocus();
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    // A close request from the window manager (Alt+F4) changes nothing: no
    // window of the game is ever closed.
    event->ignore();
}

} // namespace toolkit
