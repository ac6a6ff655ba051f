// Top-level windows: their look, their title bar, showing and hiding, and
// the activation that the game hears as GotFocus.
#include "toolkit/Form.h"

#include "toolkit/Program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace toolkit {

namespace {

// A title and a border, and no button: the game ends through its quit
// buttons only. Qt's minimise and maximise flags change nothing but Qt's
// own Motif hints, where they ask for the buttons as well, and ours replace
// those; so a window that may be minimised and maximised goes without them.
constexpr Qt::WindowFlags kTitleBarFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The Motif window-manager hints: what the window manager may offer the
// players for this window (functions) and what it draws round it
// (decorations). Qt writes its own version of them, but always lets the
// players move and resize the window, so ours replace them: a window with a
// fixed border offers no resizing, and one that is not movable no moving.
// No window asks for a button decoration: a window that may be minimised
// and maximised offers that through the window manager's menus and keys.
constexpr std::uint32_t kHintsFunctions = 1;
constexpr std::uint32_t kHintsDecorations = 2;
constexpr std::uint32_t kFunctionResize = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kFunctionMinimize = 8;
constexpr std::uint32_t kFunctionMaximize = 16;
constexpr std::uint32_t kDecorationBorder = 2;
constexpr std::uint32_t kDecorationResizeHandles = 4;
constexpr std::uint32_t kDecorationTitle = 8;

// flags, functions, decorations, input mode, status.
using MotifHints = std::array<std::uint32_t, 5>;

MotifHints motifHints(const FormDesign &design)
{
    // Never a close function or a system menu: no window of the game is
    // closed, and it has no control box.
    std::uint32_t functions = 0;
    std::uint32_t decorations = kDecorationBorder | kDecorationTitle;
    if (design.border == Border::Sizable) {
        functions |= kFunctionResize;
        decorations |= kDecorationResizeHandles;
    }
    if (design.movable)
        functions |= kFunctionMove;
    if (design.minMaxAllowed)
        functions |= kFunctionMinimize | kFunctionMaximize;
    return {kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
}

xcb_atom_t motifHintsAtom(xcb_connection_t *connection)
{
    static xcb_atom_t cached = XCB_ATOM_NONE;
    if (cached == XCB_ATOM_NONE) {
        static constexpr char kName[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(kName)), kName), nullptr);
        if (reply) {
            cached = reply->atom;
            std::free(reply);
        }
    }
    return cached;
}

// Puts our hints on the window's X11 window, over whatever Qt wrote. On a
// platform without X11 (offscreen) there is nothing to write.
void writeMotifHints(const QWidget &window, const FormDesign &design)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t hintsAtom = motifHintsAtom(connection);
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    const MotifHints hints = motifHints(design);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), hintsAtom, hintsAtom, 32,
                        std::uint32_t(hints.size()), hints.data());
    xcb_flush(connection);
}

} // namespace

Form::Form(const FormDesign &design)
    : QWidget(nullptr, kTitleBarFlags)
    , m_design(design)
{
    setObjectName(design.name);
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
    const bool stillFocused = isHidden() && windowHandle() && QGuiApplication::focusWindow() == windowHandle();
    // Qt writes its own hints when it creates the X11 window; the window
    // manager reads them each time the window is mapped. So ours go on
    // after the one and before the other, and once more after showing, in
    // case Qt writes its own again while it shows the window.
    create();
    writeMotifHints(*this, m_design);
    show();
    writeMotifHints(*this, m_design);
    // The offscreen platform has no stacking order to change and would warn
    // at every showing.
    if (QGuiApplication::platformName() != QLatin1StringView("offscreen"))
        raise();
    activateWindow();
    // A window hidden while it was the active one keeps the platform's focus
    // where hiding does not move it (offscreen, or X11 before the focus has
    // moved on), so showing it again brings no new activation from there.
    // For the players it is one, so the window is activated here, after the
    // running handler as a real activation would be, and GotFocus follows.
    if (stillFocused) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && QApplication::activeWindow() != this)
                    QApplication::setActiveWindow(this);
            },
            Qt::QueuedConnection);
    }
}

void Form::Hide()
{
    hide();
}

void Form::Refresh()
{
    repaint();
}

// The window that has heard GotFocus and kept the focus since: no other
// window of the game has been activated and it has not been hidden.
static const Form *g_holdsFocus = nullptr;

bool Form::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // A window manager may pass the focus of a window being shown through
        // its frame and back (openbox does), so one showing can bring two
        // activations; it is still one time the window receives the focus.
        if (g_holdsFocus != this && !failing()) {
            g_holdsFocus = this;
            GotFocus();
        }
        break;
    case QEvent::WindowDeactivate:
        // Another window of the game takes the focus over; the focus going
        // nowhere, or to another program, leaves it with this window.
        if (g_holdsFocus == this && QApplication::activeWindow())
            g_holdsFocus = nullptr;
        break;
    case QEvent::Hide:
        if (g_holdsFocus == this)
            g_holdsFocus = nullptr;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    // A close request from the window manager (Alt+F4) changes nothing: no
    // window of the game is ever closed.
    event->ignore();
}

} // namespace toolkit
