// Picture boxes, labels and timers on Qt widgets.
#include "toolkit/Controls.h"

#include "toolkit/Form.h"
#include "toolkit/Program.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>

namespace toolkit {

namespace {

constexpr int kSunkenFrame = 2;  // pixels of the sunken border on each side

void run(const Handler &handler)
{
    if (handler && !failing())
        handler();
}

// A click is a press and a release of the left button on the same control.
bool releasedInside(QWidget &widget, QMouseEvent *event, bool &pressed)
{
    const bool click = pressed && event->button() == Qt::LeftButton && widget.rect().contains(event->position().toPoint());
    pressed = false;
    return click;
}

void setBackground(QWidget &widget, const QColor &color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Of two picture boxes the one placed first lies in front: each new box goes
// beneath those already on the window, and still above every label.
void stackBeneathOtherPictureBoxes(PictureBox &box)
{
    for (QObject *sibling : box.parentWidget()->children()) {
        auto *other = dynamic_cast<PictureBox *>(sibling);
        if (other && other != &box) {
            box.stackUnder(other);
            return;
        }
    }
}

// The part of a picture that an inner area of size `inner` shows: the
// picture is drawn from its top-left corner and clipped, so a huge one need
// cost no more than its box. copy() gives the part pixels of its own, not a
// view that would keep the whole decoded picture alive; should even that
// small copy fail, the whole picture stays, which shows the same.
Picture shownPart(Picture picture, QSize inner)
{
    const QImage &whole = picture.image();
    if (whole.width() <= inner.width() && whole.height() <= inner.height())
        return picture;
    QImage part = whole.copy(QRect(QPoint(0, 0), whole.size().boundedTo(inner)));
    if (part.isNull())
        return picture;
    return Picture(std::move(part), picture.source());
}

} // namespace

PictureBox::PictureBox(Form &window, const PictureBoxDesign &design)
    : QWidget(&window)
    , m_background(design.background)
    , m_frame(design.frame)
    , m_sizing(design.sizing)
{
    setGeometry(design.geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    stackBeneathOtherPictureBoxes(*this);
    setVisible(design.visible);
}

QRect PictureBox::innerArea() const
{
    const int frame = m_frame == Frame::Sunken ? kSunkenFrame : 0;
    return rect().adjusted(frame, frame, -frame, -frame);
}

void PictureBox::setPicture(Picture picture)
{
    if (m_sizing == Sizing::ToPicture) {
        m_picture = std::move(picture);
        const int frame = m_frame == Frame::Sunken ? 2 * kSunkenFrame : 0;
        resize(m_picture.image().size() + QSize(frame, frame));
    } else {
        m_picture = shownPart(std::move(picture), innerArea().size());
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame == Frame::Sunken)
        qDrawWinPanel(&painter, rect(), palette(), true);
    const QRect inner = innerArea();
    painter.setClipRect(inner);
    // A picture smaller than the box leaves the rest in the box's own colour.
    if (m_picture.image().width() < inner.width() || m_picture.image().height() < inner.height())
        painter.fillRect(inner, m_background);
    if (!m_picture.isNull())
        painter.drawImage(inner.topLeft(), m_picture.image());
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (releasedInside(*this, event, m_pressed))
        run(m_click);
}

Label::Label(Form &window, const LabelDesign &design)
    : QLabel(&window)
    , m_left(float(design.geometry.x()))
    , m_top(float(design.geometry.y()))
{
    setGeometry(design.geometry);
    setTextFormat(Qt::PlainText);
    setText(design.caption);
    setWordWrap(true);
    setMargin(0);
    setIndent(0);
    setAlignment(design.alignment | Qt::AlignTop);
    QFont font(design.fontFamily);
    // Points at the 96 dots per inch the layout is drawn for.
    font.setPixelSize(int(std::lround(design.points * 96.0 / 72.0)));
    setFont(font);
    setBackground(*this, Qt::black);
    setForeColor(design.foreColor);
    setFocusPolicy(Qt::NoFocus);
    lower();
    setVisible(design.visible);
}

void Label::setForeColor(const QColor &color)
{
    m_foreColor = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void Label::setLeft(float left)
{
    m_left = left;
    move(int(std::lround(left)), pos().y());
}

void Label::setTop(float top)
{
    m_top = top;
    move(pos().x(), int(std::lround(top)));
}

void Label::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    if (releasedInside(*this, event, m_pressed))
        run(m_click);
}

Timer::Timer(Form &window, std::chrono::milliseconds interval)
    : m_clock(&window)
{
    QObject::connect(&m_clock, &QTimer::timeout, &window, [this] { tick(); });
    m_clock.start(interval);
}

void Timer::tick()
{
    run(m_tick);
}

} // namespace toolkit
