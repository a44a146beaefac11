#pragma once

// A desktop shell that starts nothing: it writes down what it was asked and answers as told.
// The window asks it on its file actions' thread: read what it wrote down only after the
// window has handled the answer (TFindFileForm::fileActionAnswered), and change its answers only
// while no request is under way.

#include "platform/DesktopShell.h"

#include <QMap>
#include <QStringList>
#include <functional>

class RecordingShell : public DesktopShell {
public:
    struct Start {
        DesktopApplication application;
        QString file;
    };
    QStringList opened;   // documents asked to open
    QList<Start> started; // applications asked to start
    QStringList webAddresses;
    QStringList shownInFileManager; // files asked to be shown in their folder
    bool showSucceeds = true;
    QStringList lookedUp;                           // documents asked about
    QMap<QString, DesktopApplication> associations; // document -> application
    bool openSucceeds = true;
    bool startSucceeds = true;
    // Run inside openDocument and startApplication, on the asking thread: e.g. a program that
    // writes a log file, or a desktop that takes its time.
    std::function<void(const QString&)> onOpen;
    std::function<void(const QString&)> onStart;

    static DesktopApplication entry(const QString& id, const QString& name) {
        return {DesktopApplication::Kind::Entry, id, name};
    }

    bool openDocument(const QString& path) override {
        opened << path;
        if (onOpen)
            onOpen(path);
        return openSucceeds;
    }
    std::optional<DesktopApplication> associatedApplication(const QString& document) override {
        lookedUp << document;
        const auto found = associations.constFind(document);
        if (found == associations.constEnd())
            return std::nullopt;
        return *found;
    }
    bool startApplication(const DesktopApplication& application, const QString& file) override {
        started << Start{application, file};
        if (onStart)
            onStart(file);
        return startSucceeds;
    }
    bool showInFileManager(const QString& path) override {
        shownInFileManager << path;
        return showSucceeds;
    }
    bool openWebAddress(const QString& url) override {
        webAddresses << url;
        return true;
    }
    DesktopApplication fallbackTextViewer() override {
        return DesktopApplication::command(QStringLiteral("fallback-viewer"));
    }
};
