#pragma once

#include "results/FileNameListModel.h"

#include <QString>
#include <vector>

class QObject;

// What a search run hands to the window. The worker never calls these directly: it posts each
// call to the window's thread, so the window's controls are touched only there.
class SearchRunWindow {
public:
    virtual ~SearchRunWindow() = default;
    // The object the calls are posted to; it lives on the window's thread.
    virtual QObject* receiver() = 0;
    virtual void searchBegun() = 0;
    virtual void rowsFound(std::vector<FoundFile>&& rows) = 0;
    virtual void progressShown(const QString& line) = 0;
    virtual void searchFinished(const QString& finalLine) = 0;
};
