#pragma once

#include "common/HeaderInfo.h"

#include <QString>
#include <array>

// The header texts one thread made last, a few per item. A new text equal to one kept here is
// replaced by it, so that the rows of a search share their texts from the start: the duplicate
// is freed at once by the thread that made it, and the table, which keeps each shared text once,
// recognises the texts by their address instead of reading and freeing each one on its own
// thread.
class RecentHeaderTexts {
public:
    void share(HeaderInfo& info);

private:
    // More than a folder mostly holds, as the kinds of files in it come one after the other.
    static constexpr std::size_t kPerItem = 8;
    struct Kept {
        std::array<QString, kPerItem> texts;
        std::size_t next = 0; // the one given up for the next new text
    };
    static void share(Kept& kept, QString& text);

    std::array<Kept, 5> m_kept; // Type, BOM, Program, Dest, Char
};
