#pragma once

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

// File-type icons for file names, from the desktop's icon theme. A type is judged by the name
// alone, never by reading the file, and each lookup is made once: the type per suffix and the
// icon per type, so a table of many rows costs one lookup per kind of name. Lives on the UI
// thread.
class FileTypeIcons {
public:
    // The icon of the name's type; a null icon when the theme has none.
    QIcon iconForName(const QString& name);

    // How often the type database and the icon theme were asked.
    int typeLookups() const { return m_typeLookups; }
    int iconLookups() const { return m_iconLookups; }

private:
    QMimeDatabase m_types;
    QHash<QString, QString> m_typeOfSuffix; // suffix key -> MIME type name
    QHash<QString, QIcon> m_iconOfType;     // MIME type name -> icon
    int m_typeLookups = 0;
    int m_iconLookups = 0;
};
