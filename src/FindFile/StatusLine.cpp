/*
 * A sunken one-line label that paints its own text. It elides the text in the middle to fit the
 * room inside the frame, margins and indent, and offers the whole line as a tool tip only when it
 * was cut.
 */
#include "StatusLine.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    // An ignored horizontal size policy keeps a long path from ever widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize StatusLine::sizeHint() const {
    return minimumSizeHint();
}

QSize StatusLine::minimumSizeHint() const {
    const int frame = 2 * frameWidth() + 2 * margin();
    return {frame, fontMetrics().height() + frame};
}

QRect StatusLine::textRoom() const {
    // As a framed label places its text: half an "x" in from the frame unless told otherwise.
    const int inset = indent() >= 0      ? indent()
                      : frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                         : 0;
    return contentsRect()
        .marginsRemoved(QMargins(margin(), margin(), margin(), margin()))
        .adjusted(inset, 0, -inset, 0);
}

QString StatusLine::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRoom().width());
}

bool StatusLine::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled here in both cases, so QLabel shows no tool tip of its own.
        return true;
    }
    return QLabel::event(event);
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    // Draws shownText() rather than text(), so the whole line stays in text() while only what fits
    // is painted.
    style()->drawItemText(&painter, textRoom(), int(Qt::AlignLeft | Qt::AlignVCenter), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
