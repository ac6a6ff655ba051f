// A top-level window of the game: black, its client area in pixels, no
// button in its title bar, created hidden and never closed. Subclasses add
// their controls as members and override Load and GotFocus where the game
// needs them.
#pragma once

#include <QString>
#include <QWidget>

namespace toolkit {

enum class Border {
    Sizable,  // the players may drag the border; nothing inside follows
    Fixed,    // a single border that cannot be resized
};

struct FormDesign {
    QString name = {};            // the window's own name, such as "frmSetup"
    QString caption;
    QRect client;                 // place and size of the client area, pixels
    Border border = Border::Sizable;
    bool minMaxAllowed = false;   // the window manager may minimise and maximise it
    bool movable = true;
};

class Form : public QWidget {
public:
    explicit Form(const FormDesign &design);

    // Shows, raises and activates the window; returns at once.
    void Show();
    // Takes the window off the screen; its state and its timer live on.
    void Hide();
    // Repaints the window and everything on it now, inside the running handler.
    void Refresh();

protected:
    // Runs once, when the window is first used, before anything else.
    virtual void Load() {}
    // Runs at each activation: no control of a game window takes the focus,
    // so the window itself receives it.
    virtual void GotFocus() {}

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    template <class F>
    friend F &form();
    void runLoad() { Load(); }

    FormDesign m_design;
};

} // namespace toolkit
