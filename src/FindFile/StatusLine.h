#pragma once

#include <QLabel>

// The window's one-line status text. A long line (a search's current path) is shortened in
// its middle to the room there is, with the whole line as its tool tip; it never widens the
// window, and text() stays the whole line.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as it fits the line now.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRoom() const;
};
