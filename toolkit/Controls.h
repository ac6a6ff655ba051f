// The controls the game's windows are made of: picture boxes, labels and
// timers, with the properties and events the windows use. Labels lie
// beneath the picture boxes of their window, and of two picture boxes the
// one placed first lies in front, so a click where a picture box covers a
// label goes to the picture box.
#pragma once

#include "toolkit/Picture.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace toolkit {

class Form;

using Handler = std::function<void()>;

enum class Frame {
    None,
    Sunken,  // the single sunken three-dimensional border
};

enum class Sizing {
    Keep,       // the box keeps its size whatever picture it is given
    ToPicture,  // the box takes the size of its picture
};

struct PictureBoxDesign {
    QRect geometry;                            // pixels, within the client area
    QColor background = QColor(255, 255, 255); // shows where no picture covers the box
    Frame frame = Frame::None;
    Sizing sizing = Sizing::Keep;
    bool visible = true;
};

class PictureBox : public QWidget {
public:
    PictureBox(Form &window, const PictureBoxDesign &design);

    // The new picture replaces the one shown; the screen follows at the next
    // repaint. A box that keeps its size keeps only the part it shows.
    void setPicture(Picture picture);
    const Picture &picture() const { return m_picture; }

    void onClick(Handler handler) { m_click = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect innerArea() const;

    Picture m_picture;
    QColor m_background;
    Frame m_frame;
    Sizing m_sizing;
    Handler m_click;
    bool m_pressed = false;
};

struct LabelDesign {
    QRect geometry;  // pixels, within the client area
    QString caption;
    QColor foreColor;
    QString fontFamily = QStringLiteral("Arial");
    double points = 12;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool visible = true;
};

class Label : public QLabel {
public:
    Label(Form &window, const LabelDesign &design);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

    // Positions in pixels, kept as set (negative too) and read back unchanged.
    float left() const { return m_left; }
    float top() const { return m_top; }
    void setLeft(float left);
    void setTop(float top);

    void onClick(Handler handler) { m_click = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_foreColor;
    float m_left;
    float m_top;
    Handler m_click;
    bool m_pressed = false;
};

namespace testing {
struct TimerAccess;
}

// Ticks every `interval` from the window's creation, shown or hidden.
class Timer {
public:
    Timer(Form &window, std::chrono::milliseconds interval);

    void onTick(Handler handler) { m_tick = std::move(handler); }

private:
    // Tests stop the running timer and tick by hand (toolkit/TestInterface.h).
    friend struct testing::TimerAccess;

    // One tick, as the running timer delivers it.
    void tick();

    QTimer m_clock;
    Handler m_tick;
};

// A row of controls of one kind that share one handler, which receives the
// index of the element clicked, as the board's fifty squares do.
template <class Control, int N>
class ControlArray {
public:
    template <class Make>
    explicit ControlArray(Make make)
    {
        for (int i = 0; i < N; ++i)
            m_elements.at(std::size_t(i)) = make(i);
    }

    Control &operator[](int index) { return *m_elements.at(std::size_t(index)); }
    const Control &operator[](int index) const { return *m_elements.at(std::size_t(index)); }
    static constexpr int size() { return N; }

    template <class IndexHandler>
    void onClick(IndexHandler handler)
    {
        for (int i = 0; i < N; ++i)
            m_elements.at(std::size_t(i))->onClick([handler, i] { handler(std::int16_t(i)); });
    }

private:
    std::array<std::unique_ptr<Control>, N> m_elements;
};

} // namespace toolkit
