/*
 * Converts text between the model's Windows-1252 bytes and QString, one character per byte. It
 * also checks whether typed text can be stored, using the Win1252 code-point mapping. The
 * remaining helpers rewrite accelerator captions, elide text to a width and unify line breaks, all
 * working character by character.
 */
#include "app/QtText.h"

#include "common/database/Win1252.h"

#include <QFontMetrics>

QString ToQ(std::string_view win1252) {
    bool ascii = true;
    for (char c : win1252)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // Bytes below 0x80 are the same in Windows-1252 and Latin-1, so Qt can copy them directly.
    if (ascii) return QString::fromLatin1(win1252.data(), static_cast<qsizetype>(win1252.size()));
    QString out;
    out.reserve(static_cast<qsizetype>(win1252.size()));
    for (char c : win1252)
        out.append(QChar(static_cast<char16_t>(Win1252ToCodePoint(static_cast<unsigned char>(c)))));
    return out;
}

std::string FromQ(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        unsigned char byte;
        if (c.isNull() || c.isSurrogate() || !CodePointToWin1252(c.unicode(), byte)) byte = '?';
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

bool IsStorableChar(QChar c) {
    unsigned char byte;
    // A NUL would cut a record's text short wherever it is shown.
    return !c.isNull() && !c.isSurrogate() && CodePointToWin1252(c.unicode(), byte);
}

bool IsStorableText(const QString& text) {
    for (QChar c : text)
        if (!IsStorableChar(c)) return false;
    return true;
}

QString StripAccelerators(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Example: "&&Save && &Exit" becomes "&Save & Exit", and a lone "&" at the end is dropped.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out.append(u'&');
                ++i;
            }
            continue;
        }
        out.append(caption[i]);
    }
    return out;
}

QString EscapeAmpersandsQ(const QString& text) {
    QString out = text;
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

QString FitText(const QFontMetrics& metrics, const QString& text, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString NormaliseLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            QChar partner = c == u'\r' ? QChar(u'\n') : QChar(u'\r');
            // A pair in either order counts as one break: "a\r\n\nb" gives "a\n\nb", while "\r\r"
            // gives two breaks.
            if (i + 1 < text.size() && text[i + 1] == partner) ++i;
            out.append(u'\n');
            continue;
        }
        out.append(c);
    }
    return out;
}
