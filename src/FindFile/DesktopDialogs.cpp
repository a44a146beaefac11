#include "DesktopDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>

namespace {
// Room for a window manager's title-bar buttons and frame, in text lines of the title font.
constexpr int kTitleButtonsInLines = 6;

// The nearest folder that exists, from the start text up; empty when there is none.
QString ExistingFolderFrom(const QString& start) {
    if (start.isEmpty())
        return {};
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(start));
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return {};
        path = parent;
    }
    return path;
}

// A message box sizes itself to its text whenever it lays itself out; a short text would leave
// the title cut short, so the box widens after each such sizing.
class TitleFittingMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        const int room = TitleRoomWidth(windowTitle());
        if (width() < room)
            setFixedWidth(room);
    }
};
} // namespace

int TitleRoomWidth(const QString& title) {
    QFont titleFont = QApplication::font();
    titleFont.setBold(true); // title bars mostly use a bold face
    const QFontMetrics metrics(titleFont);
    return metrics.horizontalAdvance(title) + kTitleButtonsInLines * metrics.height();
}

std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* parent, const QString& text) {
    const QString title = QApplication::applicationName();
    return std::make_unique<TitleFittingMessageBox>(QMessageBox::Warning, title, text,
                                                    QMessageBox::Ok, parent);
}

void DesktopWarningBox::showWarning(QWidget* parent, const QString& text) {
    MakeWarningBox(parent, text)->exec();
}

DesktopFolderPicker::DesktopFolderPicker()
    : m_chooser([](QWidget* parent, const QString& caption, const QString& start) {
          return QFileDialog::getExistingDirectory(parent, caption, start);
      }) {}

std::optional<QString> DesktopFolderPicker::pickFolder(QWidget* parent,
                                                       const QString& startFolder) {
    // A start that names no folder opens at its nearest existing parent.
    const QString chosen = m_chooser(parent, caption(), ExistingFolderFrom(startFolder));
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}
