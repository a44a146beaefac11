#include "AnselDecoding.h"

#include "Normalization.h"

#include <array>

namespace {
// Indexed by byte - 0x80; 0 where nothing is assigned.
constexpr std::array<char16_t, 128> MakeTable() {
    std::array<char16_t, 128> t{};
    auto set = [&t](unsigned byte, char16_t c) { t[byte - 0x80] = c; };
    // Spacing characters of Z39.47.
    set(0xA1, u'\u0141'); // capital L with stroke
    set(0xA2, u'\u00D8'); // capital O with stroke
    set(0xA3, u'\u0110'); // capital D with stroke
    set(0xA4, u'\u00DE'); // capital thorn
    set(0xA5, u'\u00C6'); // capital AE
    set(0xA6, u'\u0152'); // capital OE
    set(0xA7, u'\u02B9'); // soft sign (prime)
    set(0xA8, u'\u00B7'); // middle dot
    set(0xA9, u'\u266D'); // musical flat
    set(0xAA, u'\u00AE'); // registered sign
    set(0xAB, u'\u00B1'); // plus-minus
    set(0xAC, u'\u01A0'); // capital O with horn
    set(0xAD, u'\u01AF'); // capital U with horn
    set(0xAE, u'\u02BC'); // alif (apostrophe)
    set(0xB0, u'\u02BB'); // ayn (turned comma)
    set(0xB1, u'\u0142'); // small l with stroke
    set(0xB2, u'\u00F8'); // small o with stroke
    set(0xB3, u'\u0111'); // small d with stroke
    set(0xB4, u'\u00FE'); // small thorn
    set(0xB5, u'\u00E6'); // small ae
    set(0xB6, u'\u0153'); // small oe
    set(0xB7, u'\u02BA'); // hard sign (double prime)
    set(0xB8, u'\u0131'); // dotless i
    set(0xB9, u'\u00A3'); // pound sign
    set(0xBA, u'\u00F0'); // small eth
    set(0xBC, u'\u01A1'); // small o with horn
    set(0xBD, u'\u01B0'); // small u with horn
    set(0xC0, u'\u00B0'); // degree sign
    set(0xC1, u'\u2113'); // script small l
    set(0xC2, u'\u2117'); // sound recording copyright
    set(0xC3, u'\u00A9'); // copyright sign
    set(0xC4, u'\u266F'); // musical sharp
    set(0xC5, u'\u00BF'); // inverted question mark
    set(0xC6, u'\u00A1'); // inverted exclamation mark
    set(0xC7, u'\u00DF'); // eszett (later MARC-8 addition)
    set(0xC8, u'\u20AC'); // euro sign (later MARC-8 addition)
    // GEDCOM's additions.
    set(0xBE, u'\u25A1'); // empty box
    set(0xBF, u'\u25A0'); // black box
    set(0xCD, u'e');      // midline e
    set(0xCE, u'o');      // midline o
    set(0xCF, u'\u00DF'); // es zet
    // Combining marks, written before their base character.
    set(0xE0, u'\u0309'); // hook above (low rising tone)
    set(0xE1, u'\u0300'); // grave
    set(0xE2, u'\u0301'); // acute
    set(0xE3, u'\u0302'); // circumflex
    set(0xE4, u'\u0303'); // tilde
    set(0xE5, u'\u0304'); // macron
    set(0xE6, u'\u0306'); // breve
    set(0xE7, u'\u0307'); // dot above
    set(0xE8, u'\u0308'); // umlaut (diaeresis)
    set(0xE9, u'\u030C'); // hacek (caron)
    set(0xEA, u'\u030A'); // circle above
    set(0xEB, u'\uFE20'); // ligature, left half
    set(0xEC, u'\uFE21'); // ligature, right half
    set(0xED, u'\u0315'); // high comma, off centre
    set(0xEE, u'\u030B'); // double acute
    set(0xEF, u'\u0310'); // candrabindu
    set(0xF0, u'\u0327'); // cedilla
    set(0xF1, u'\u0328'); // right hook (ogonek)
    set(0xF2, u'\u0323'); // dot below
    set(0xF3, u'\u0324'); // double dot below
    set(0xF4, u'\u0325'); // circle below
    set(0xF5, u'\u0333'); // double underscore
    set(0xF6, u'\u0332'); // underscore
    set(0xF7, u'\u0326'); // left hook (comma below)
    set(0xF8, u'\u031C'); // right cedilla (left half ring below)
    set(0xF9, u'\u032E'); // upadhmaniya (breve below)
    set(0xFA, u'\uFE22'); // double tilde, left half
    set(0xFB, u'\uFE23'); // double tilde, right half
    set(0xFE, u'\u0313'); // high comma, centred
    return t;
}

constexpr std::array<char16_t, 128> kTable = MakeTable();
} // namespace

char16_t AnselCharacter(unsigned char byte) {
    return byte < 0x80 ? char16_t(byte) : kTable[byte - 0x80];
}

bool IsAnselMark(unsigned char byte) {
    return byte >= 0xE0 && byte <= 0xFE && kTable[byte - 0x80] != 0;
}

QString DecodeAnsel(QByteArrayView bytes) {
    // At most one character a byte, written straight into the text: a 32 MiB file is decoded
    // in a fraction of a second. A mark comes before the character it sits on in ANSEL and
    // after it in Unicode; the run of marks is copied again from the bytes once its character
    // is out.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    qsizetype written = 0;
    qsizetype marksFrom = 0;
    qsizetype marks = 0;
    const auto putMarks = [&] {
        for (qsizetype k = 0; k < marks; ++k)
            out[written++] = AnselCharacter(static_cast<unsigned char>(bytes[marksFrom + k]));
        marks = 0;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (IsAnselMark(byte)) {
            if (marks++ == 0)
                marksFrom = i;
            continue;
        }
        const char16_t decoded = AnselCharacter(byte);
        const char16_t character =
            byte < 0x80 || decoded != 0 ? decoded : char16_t(QChar::ReplacementCharacter);
        if (marks > 0 && character < 0x20)
            putMarks(); // nothing to sit on before the line ends
        out[written++] = character;
        putMarks();
    }
    putMarks();
    text.truncate(written);
    return NormalizedNfc(text);
}
