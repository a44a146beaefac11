#pragma once

#include <QString>
#include <memory>
#include <optional>

// A program the desktop can start with a file: one of its applications (a desktop entry on
// Linux), or a plain command when no application is associated.
struct DesktopApplication {
    enum class Kind { Entry, Command };
    Kind kind = Kind::Entry;
    QString id;   // the desktop-entry id ("org.gnome.TextEditor.desktop"), or the command
    QString name; // what the user knows it by: the entry's Name, or the command itself

    static DesktopApplication command(const QString& program) {
        return {Kind::Command, program, program};
    }
    bool operator==(const DesktopApplication&) const = default;
};

// What the program asks of the desktop when it hands a file to another program. Every call
// returns once the desktop has answered; none waits for the started program. Calls may block
// for a while (the desktop may be slow to start a program), so the window makes them on a
// thread of its own. Paths are handed over as the exact bytes of the file name.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens the document with the application the desktop associates with its type. True only
    // when a program was really started (a missing document is a failure).
    virtual bool openDocument(const QString& path) = 0;
    // The application associated with the document's type; none when there is none or the
    // document does not exist. One pair of enclosing double quotes is not part of the path.
    virtual std::optional<DesktopApplication> associatedApplication(const QString& document) = 0;
    // Starts the application with this one file. True when it started.
    virtual bool startApplication(const DesktopApplication& application, const QString& file) = 0;
    // Shows the file selected in the user's file manager, or when no file manager offers that,
    // opens the file's folder with the desktop's opener. True when either was done.
    virtual bool showInFileManager(const QString& path) = 0;
    // Shows a web address in the user's browser.
    virtual bool openWebAddress(const QString& url) = 0;
    // The text viewer to use when no application is associated with text files: a command.
    virtual DesktopApplication fallbackTextViewer() = 0;
};

// The shell of the desktop the program runs on.
std::unique_ptr<DesktopShell> CreateDesktopShell();
