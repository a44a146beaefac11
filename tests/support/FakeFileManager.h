/*
 * Plays the desktop file manager on a bus given by its address. The constructor starts a thread
 * that connects, exports the FileManager1 object and requests its name, and it returns only once
 * that attempt has an outcome, which serving() reports. Calls to any of the three methods are
 * parsed on that thread and appended under m_mutex to the list that calls() copies out. Each reply
 * is sent after its call is recorded, so a caller that already holds the reply finds the call in
 * calls().
 */
#pragma once

// A file manager of our own on a private session bus: it owns org.freedesktop.FileManager1 and
// writes down each ShowItems call, answering with success or, when told, with an error. It
// serves on a thread of its own, so a caller on the test's thread may wait for its answer.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <atomic>
#include <future>
#include <gio/gio.h>
#include <thread>

class FakeFileManager {
public:
    struct Call {
        QList<QByteArray> uris;
        QByteArray startupId;
    };

    // Blocks on the future until the serving thread has tried to connect and own the name.
    // Capturing ready by reference holds because the constructor cannot return before set_value.
    explicit FakeFileManager(const QByteArray& busAddress) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        std::promise<bool> ready;
        std::future<bool> served = ready.get_future();
        m_thread = std::thread([this, busAddress, &ready] { serve(busAddress, ready); });
        m_serving = served.get();
    }
    // The loop is quit and the thread joined before the connection is closed, so no method call is
    // still being handled while m_bus goes away.
    ~FakeFileManager() {
        g_main_loop_quit(m_loop);
        m_thread.join();
        if (m_bus) {
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    // Whether it owns the name and serves.
    bool serving() const { return m_serving; }
    // Applies to calls handled after it. m_fail is atomic because methodCall reads it on the
    // serving thread.
    void answerWithError(bool fail) { m_fail = fail; }
    // Returns a copy taken under the mutex, so the test can iterate it while new calls keep
    // arriving.
    QList<Call> calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    static constexpr const char* kInterface =
        "<node><interface name='org.freedesktop.FileManager1'>"
        "<method name='ShowFolders'><arg type='as' direction='in'/>"
        "<arg type='s' direction='in'/></method>"
        "<method name='ShowItems'><arg type='as' direction='in'/>"
        "<arg type='s' direction='in'/></method>"
        "<method name='ShowItemProperties'><arg type='as' direction='in'/>"
        "<arg type='s' direction='in'/></method>"
        "</interface></node>";

    // m_context is pushed as the thread default before connecting, so the connection and the
    // object registered on it deliver their callbacks in that context, which m_loop then runs on
    // this thread.
    void serve(const QByteArray& busAddress, std::promise<bool>& ready) {
        g_main_context_push_thread_default(m_context);
        ready.set_value(connectAndOwn(busAddress));
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    }

    // Registers the object before requesting the name, so calls can be answered as soon as the
    // name is owned. Returns false at the first step that fails, and leaves m_bus set for the
    // destructor to close.
    bool connectAndOwn(const QByteArray& busAddress) {
        m_bus = g_dbus_connection_new_for_address_sync(
            busAddress.constData(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!m_bus)
            return false;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        static const GDBusInterfaceVTable vtable = {
            &FakeFileManager::methodCall, nullptr, nullptr, {}};
        const guint id =
            g_dbus_connection_register_object(m_bus, "/org/freedesktop/FileManager1",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        if (id == 0)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply)
            return false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1; // the primary owner
    }

    // All three methods arrive here. For the two that are not ShowItems, the method name and ": "
    // go before the startup id, so ShowFolders with id abc is recorded as "ShowFolders: abc". The
    // borrowed strings are copied into QByteArrays before the reply goes out.
    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self) {
        auto* manager = static_cast<FakeFileManager*>(self);
        Call call;
        GVariantIter* uris = nullptr;
        const gchar* startupId = nullptr;
        g_variant_get(parameters, "(as&s)", &uris, &startupId);
        const gchar* uri = nullptr;
        while (g_variant_iter_loop(uris, "&s", &uri))
            call.uris << QByteArray(uri);
        g_variant_iter_free(uris);
        call.startupId = startupId;
        if (qstrcmp(method, "ShowItems") != 0)
            call.startupId.prepend(QByteArray(method) + ": ");
        {
            QMutexLocker lock(&manager->m_mutex);
            manager->m_calls << call;
        }
        if (manager->m_fail)
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.Failed", "told to fail");
        else
            g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    std::thread m_thread;
    bool m_serving = false;
    std::atomic<bool> m_fail{false};
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
