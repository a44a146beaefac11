#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// The modal boxes the window shows; tests put recorders in their place.
class WarningBox {
public:
    virtual ~WarningBox() = default;
    // A warning symbol, the text and a single OK button; returns when dismissed.
    virtual void showWarning(QWidget* parent, const QString& text) = 0;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The folder the user confirmed, or nothing when cancelled.
    virtual std::optional<QString> pickFolder(QWidget* parent, const QString& startFolder) = 0;
};

// The warning box, ready to be shown: wide enough that its title is never cut short.
std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* parent, const QString& text);
// The width a window needs for its title and the window manager's buttons beside it.
int TitleRoomWidth(const QString& title);

// The real boxes.
class DesktopWarningBox : public WarningBox {
public:
    void showWarning(QWidget* parent, const QString& text) override;
};

// The desktop's own folder chooser (through its platform theme or portal where there is one),
// Qt's otherwise. The chooser is a seam for tests; it answers an empty text when cancelled.
class DesktopFolderPicker : public FolderPicker {
public:
    using Chooser =
        std::function<QString(QWidget* parent, const QString& caption, const QString& startFolder)>;
    DesktopFolderPicker();
    explicit DesktopFolderPicker(Chooser chooser) : m_chooser(std::move(chooser)) {}

    static QString caption() { return QStringLiteral("Select the folder to look in."); }

    std::optional<QString> pickFolder(QWidget* parent, const QString& startFolder) override;

private:
    Chooser m_chooser;
};
