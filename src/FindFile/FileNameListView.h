#pragma once

#include "results/ResultTable.h"

#include <QTableView>

// The result table on screen: thirteen columns as laid out (three raw ones never shown), "Name"
// fixed at the left while the others scroll, read-only cells. Several rows may be selected and
// dragged out as files; the focused row is the one the file actions act on.
class FileNameListView : public QTableView, public RowViewport {
    Q_OBJECT
public:
    FileNameListView(ResultTable* list, QWidget* parent = nullptr);

    // "Log File Date" is shown or hidden once, at start-up.
    void setLogFileDateShown(bool shown);

    bool isRowOnScreen(int position) const override;
    void scrollRowToTop(int position) override;

    // The first width of a column: its laid-out width, widened to its caption and a typical
    // cell in this font.
    int startWidth(int column) const;

    // Pixels at 96 dpi scaled to this screen.
    int scaled(int pixels) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    int sizeHintForColumn(int column) const override;

private:
    void configure(QTableView* view);
    int iconRoom(int column) const;
    void updateFrozenGeometry();
    void showSortMarks();

    ResultTable* m_list;
    QTableView* m_frozen; // the "Name" column, kept in place over the scrolling table
};
