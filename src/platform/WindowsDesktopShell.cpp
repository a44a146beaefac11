/*
 * Carries out DesktopShell's requests on Windows through ShellExecuteW and FindExecutableW. Each
 * request either opens a target, with optional parameters, through Execute, or asks Windows which
 * program is tied to a document.
 */
#include "DesktopShell.h"

#include <QDir>

#include <qt_windows.h>
#include <shellapi.h>

// ShellExecute and FindExecutable. There are no desktop entries here: the associated
// application is the program FindExecutable names.

namespace {
// The pointer points into text's own UTF-16 storage, so it is valid only while text lives
// unchanged; every caller here uses it within a single call.
const wchar_t* Wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

bool Execute(const QString& target, const QString& parameters) {
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Wide(target),
                      parameters.isEmpty() ? nullptr : Wide(parameters), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; 32 or less is an error code, so the
    // request counts as failed.
    return code > 32;
}

class WindowsDesktopShell : public DesktopShell {
public:
    bool openDocument(const QString& path) override { return Execute(path, QString()); }

    std::optional<DesktopApplication> associatedApplication(const QString& document) override {
        wchar_t buffer[MAX_PATH + 1] = {};
        const auto code =
            reinterpret_cast<INT_PTR>(FindExecutableW(Wide(document), nullptr, buffer));
        // FindExecutableW follows the same convention: 32 or less means no program was found or
        // the call failed.
        if (code <= 32)
            return std::nullopt;
        return DesktopApplication::command(QString::fromWCharArray(buffer));
    }

    bool startApplication(const DesktopApplication& application, const QString& file) override {
        // The file is wrapped in quotes so that a path containing spaces reaches the program as
        // one argument.
        return Execute(application.id, QLatin1Char('"') + file + QLatin1Char('"'));
    }

    bool showInFileManager(const QString& path) override {
        return Execute(QStringLiteral("explorer.exe"), QStringLiteral("/select,\"") +
                                                           QDir::toNativeSeparators(path) +
                                                           QLatin1Char('"'));
    }

    bool openWebAddress(const QString& url) override { return Execute(url, QString()); }

    DesktopApplication fallbackTextViewer() override {
        return DesktopApplication::command(QStringLiteral("notepad.exe"));
    }
};
} // namespace

std::unique_ptr<DesktopShell> CreateDesktopShell() {
    return std::make_unique<WindowsDesktopShell>();
}
