#include "DesktopShell.h"

#include "FileUri.h"
#include "NativePath.h"
#include "ProcessSpawn.h"

#include <QStandardPaths>
#include <QtDebug>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// The desktop's own associations and launching, through GIO: the default application of a
// file's content type comes from mimeapps.list and the desktop entries, and GIO applies the
// entry's Exec line with its quoting, escapes and field codes, file:// URIs and Terminal=true.
// The file itself reaches GIO as the exact bytes of its name, so no name is ever re-encoded.

namespace {
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

QString WithoutEnclosingQuotes(const QString& text) {
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

GPtr<GFile> FileOf(const QString& path) {
    return GPtr<GFile>(g_file_new_for_path(EncodeNativePath(path).constData()));
}

void ReportFailure(const char* what, const QString& subject, GError* error) {
    qWarning("%s %s: %s", what, qUtf8Printable(subject),
             error ? error->message : "no reason given");
}

// The content type of an existing regular file, judged by its name and, when the name does
// not settle it, by its first bytes. Empty for a missing file or a folder.
QByteArray ContentTypeOf(GFile* file) {
    GError* raw = nullptr;
    GPtr<GFileInfo> info(g_file_query_info(
        file, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
        G_FILE_QUERY_INFO_NONE, nullptr, &raw));
    GErrorPtr error(raw);
    if (!info || g_file_info_get_file_type(info.get()) != G_FILE_TYPE_REGULAR)
        return {};
    const char* type = g_file_info_get_content_type(info.get());
    return type ? QByteArray(type) : QByteArray();
}

GPtr<GAppInfo> DefaultApplicationFor(GFile* file) {
    const QByteArray type = ContentTypeOf(file);
    if (type.isEmpty())
        return {};
    return GPtr<GAppInfo>(g_app_info_get_default_for_type(type.constData(), FALSE));
}

bool Launch(GAppInfo* application, GFile* file) {
    GList files{file, nullptr, nullptr};
    GError* raw = nullptr;
    const bool started = g_app_info_launch(application, &files, nullptr, &raw);
    GErrorPtr error(raw);
    if (!started)
        ReportFailure("Could not start", QString::fromUtf8(g_app_info_get_name(application)),
                      error.get());
    return started;
}

// The file managers' common interface: ShowItems opens the folder with the file selected.
constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr int kFileManagerTimeoutMs = 10000; // it may have to be started first

// A connection of our own to the session bus, closed after the call: the shared one would end
// the program should the bus go away.
GPtr<GDBusConnection> SessionBus() {
    GError* raw = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    GErrorPtr error(raw);
    if (!address) {
        ReportFailure("No session bus for", QStringLiteral("the file manager"), error.get());
        return {};
    }
    raw = nullptr;
    GPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    g_free(address);
    error.reset(raw);
    if (!bus)
        ReportFailure("Could not reach the session bus for", QStringLiteral("the file manager"),
                      error.get());
    return bus;
}

bool ShowItemsThroughFileManager(const QString& path) {
    const GPtr<GDBusConnection> bus = SessionBus();
    if (!bus)
        return false;
    const QByteArray uri = FileUri(path);
    const char* uris[] = {uri.constData(), nullptr};
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), kFileManagerService, kFileManagerPath, kFileManagerService, "ShowItems",
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs,
        nullptr, &raw);
    GErrorPtr error(raw);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply) {
        ReportFailure("No file manager showed", path, error.get());
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The folder the file is in, opened with whatever the desktop opens folders with.
bool OpenContainingFolder(const QString& path) {
    const GPtr<GFile> file = FileOf(path);
    const GPtr<GFile> folder(g_file_get_parent(file.get()));
    if (!folder) {
        ReportFailure("No folder holds", path, nullptr);
        return false;
    }
    gchar* uri = g_file_get_uri(folder.get());
    GError* raw = nullptr;
    const bool shown = g_app_info_launch_default_for_uri(uri, nullptr, &raw);
    GErrorPtr error(raw);
    if (!shown)
        ReportFailure("Could not open the folder of", path, error.get());
    g_free(uri);
    return shown;
}

class GioDesktopShell : public DesktopShell {
public:
    bool openDocument(const QString& path) override {
        const GPtr<GFile> file = FileOf(path);
        const GPtr<GAppInfo> application = DefaultApplicationFor(file.get());
        return application && Launch(application.get(), file.get());
    }

    std::optional<DesktopApplication> associatedApplication(const QString& document) override {
        const GPtr<GFile> file = FileOf(WithoutEnclosingQuotes(document));
        const GPtr<GAppInfo> application = DefaultApplicationFor(file.get());
        if (!application || !g_app_info_get_id(application.get()))
            return std::nullopt;
        return DesktopApplication{DesktopApplication::Kind::Entry,
                                  QString::fromUtf8(g_app_info_get_id(application.get())),
                                  QString::fromUtf8(g_app_info_get_name(application.get()))};
    }

    bool startApplication(const DesktopApplication& application, const QString& file) override {
        if (application.kind == DesktopApplication::Kind::Command)
            return StartDetached(application.id, {file});
        const GPtr<GDesktopAppInfo> entry(
            g_desktop_app_info_new(application.id.toUtf8().constData()));
        if (!entry) {
            ReportFailure("No desktop entry", application.id, nullptr);
            return false;
        }
        const GPtr<GFile> target = FileOf(file);
        return Launch(G_APP_INFO(entry.get()), target.get());
    }

    bool showInFileManager(const QString& path) override {
        return ShowItemsThroughFileManager(path) || OpenContainingFolder(path);
    }

    bool openWebAddress(const QString& url) override {
        GError* raw = nullptr;
        const bool shown =
            g_app_info_launch_default_for_uri(url.toUtf8().constData(), nullptr, &raw);
        GErrorPtr error(raw);
        if (!shown)
            ReportFailure("Could not show", url, error.get());
        return shown;
    }

    DesktopApplication fallbackTextViewer() override {
        // The first installed of the common desktop text editors, else whatever xdg-open picks.
        for (const char* editor : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                   "pluma", "xed", "featherpad", "leafpad", "geany"}) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(editor));
            if (!found.isEmpty())
                return DesktopApplication::command(found);
        }
        return DesktopApplication::command(QStringLiteral("xdg-open"));
    }
};
} // namespace

std::unique_ptr<DesktopShell> CreateDesktopShell() {
    return std::make_unique<GioDesktopShell>();
}
