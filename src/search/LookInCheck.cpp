/*
 * Opens the look-in folder to learn whether a search can start, and words the warning shown when
 * it cannot.
 */
#include "LookInCheck.h"

#include "platform/DirectoryListing.h"
#include "platform/PathSeparators.h"

std::optional<QString> CannotSearchReason(const QString& folder) {
    const DirectoryListing listing(WithFinalSeparator(folder));
    if (listing.isOpen())
        return std::nullopt;
    // The system's message for the failed open, which becomes REASON in CannotSearchMessage's
    // warning.
    return listing.openErrorText();
}

QString CannotSearchMessage(const QString& folder, const QString& reason) {
    return QStringLiteral("Cannot search \"%1\": %2.").arg(folder, reason);
}
