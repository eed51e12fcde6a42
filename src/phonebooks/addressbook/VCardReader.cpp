#include "phonebooks/addressbook/VCardReader.h"

#include <QStringDecoder>

namespace qvn {

namespace {

// The position of the first `c` outside double quotes, or -1.
qsizetype unquotedIndexOf(const QByteArray& line, char c, qsizetype from = 0) {
    // The scan assumes that `from` lies outside quotes. In X="a:b":c the colon inside the quotes
    // is passed over; an unclosed quote hides everything after it.
    bool quoted = false;
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == c && !quoted)
            return i;
    }
    return -1;
}

// Returns at least one part, even for empty text, and keeps empty parts: "a;;b" gives three.
// parseLine() relies on this when it takes the first part.
QList<QByteArray> splitUnquoted(const QByteArray& text, char c) {
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype i; (i = unquotedIndexOf(text, c, start)) >= 0; start = i + 1)
        parts << text.mid(start, i - start);
    parts << text.mid(start);
    return parts;
}

// The result stays in bytes because one character may need several: "=C3=BC" becomes the two UTF-8
// bytes of "ü". When the two characters after "=" do not convert, the "=" is copied as it is.
QByteArray decodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return out;
}

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset, bool version21) {
    if (!charset.isEmpty()) {
        if (auto encoding = QStringConverter::encodingForName(charset.constData())) {
            QStringDecoder decoder(*encoding);
            return decoder.decode(bytes);
        }
        // Windows-1252 and other Latin sets without a decoder here: the Latin-1 reading keeps
        // every letter of German text.
        return QString::fromLatin1(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Only version 2.1 falls back to Latin-1; in later versions undecodable bytes stay as
    // replacement characters.
    if (version21 && utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

constexpr qsizetype HeadLength = 4096;

// Whether the property's parameters (the part before the first ":") ask for quoted-printable.
bool isQuotedPrintable(const QByteArray& line) {
    const qsizetype colon = unquotedIndexOf(line, ':');
    return line.left(colon < 0 ? line.size() : colon).toUpper().contains("QUOTED-PRINTABLE");
}

// The lines of the data with folding undone; a quoted-printable value that ends in "=" goes on
// in the next line. Each line's parameters are looked at once, so a long value of many soft
// breaks costs no more than its length.
QList<QByteArray> logicalLines(const QByteArray& data) {
    QList<QByteArray> lines;
    bool quotedPrintable = false;
    for (QByteArray raw : data.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        if ((raw.startsWith(' ') || raw.startsWith('\t')) && !lines.isEmpty()) {
            lines.last().append(raw.mid(1));
            // the parameters may go on in a folded line; a head is never this long
            if (lines.last().size() < HeadLength)
                quotedPrintable = isQuotedPrintable(lines.last());
            continue;
        }
        if (quotedPrintable && lines.last().endsWith('=')) {
            lines.last().chop(1);
            lines.last().append(raw);
            continue;
        }
        lines << raw;
        quotedPrintable = isQuotedPrintable(raw);
    }
    return lines;
}

// The line must contain a colon outside quotes, which readVCards() checks beforehand. For example,
// item1.TEL;TYPE="work,voice":123 gives the name TEL, the types WORK and VOICE, and the raw value
// 123.
VCardProperty parseLine(const QByteArray& line, bool version21) {
    VCardProperty p;
    const qsizetype colon = unquotedIndexOf(line, ':');
    const QList<QByteArray> head = splitUnquoted(line.left(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1); // "item1.TEL"
    p.name = QString::fromLatin1(name);
    bool quotedPrintable = false;
    QByteArray charset;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        // Version 2.1 writes types without a key, as in TEL;WORK;VOICE, so a bare parameter is
        // treated as a TYPE value.
        const QByteArray key = (eq < 0 ? QByteArray("TYPE") : param.left(eq)).toUpper();
        QByteArray value = eq < 0 ? param : param.mid(eq + 1);
        if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        // The encoding may also stand as a bare parameter and must not end up among the types.
        // Values in other encodings, such as base64, are left encoded.
        if (key == "ENCODING" || (key == "TYPE" && value.toUpper() == "QUOTED-PRINTABLE"))
            quotedPrintable = quotedPrintable || value.toUpper() == "QUOTED-PRINTABLE";
        else if (key == "CHARSET")
            charset = value;
        else if (key == "TYPE")
            for (const QByteArray& t : value.split(','))
                p.types << QString::fromUtf8(t).trimmed().toUpper();
    }
    QByteArray value = line.mid(colon + 1);
    if (quotedPrintable)
        value = decodeQuotedPrintable(value);
    p.rawValue = decodeCharset(value, charset, version21);
    return p;
}

QString unescape(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Both characters are consumed together, so an escaped backslash followed by "n" yields a
        // backslash and "n", not a line break. A lone backslash at the end is kept.
        if (raw.at(i) == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw.at(++i);
            out.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
        } else {
            out.append(raw.at(i));
        }
    }
    return out;
}

} // namespace

QString VCardProperty::text() const {
    return unescape(rawValue);
}

QStringList VCardProperty::components() const {
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < rawValue.size(); ++i) {
        const QChar c = rawValue.at(i);
        if (c == u'\\' && i + 1 < rawValue.size()) {
            // The pair is copied with its backslash, so an escaped semicolon does not split, and
            // unescape() resolves it afterwards: "Berg\;Co;Anna" gives "Berg;Co" and "Anna".
            current.append(c).append(rawValue.at(++i));
        } else if (c == u';') {
            parts << unescape(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts << unescape(current);
    return parts;
}

// The pointer leads into `properties` and is valid only while the card lives and its list is
// unchanged. Parsed names are in upper case, so `name` must be too.
const VCardProperty* VCard::first(const QString& name) const {
    for (const VCardProperty& p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

QList<VCard> readVCards(const QByteArray& data) {
    QList<VCard> cards;
    bool inside = false;
    bool version21 = false;
    for (const QByteArray& line : logicalLines(data)) {
        const QByteArray upper = line.trimmed().toUpper();
        if (upper == "BEGIN:VCARD") {
            cards.append(VCard());
            inside = true;
            // One file may mix versions, so each card starts anew. The version affects only the
            // lines after VERSION.
            version21 = false;
            continue;
        }
        // Also ensures that parseLine() finds its colon and that cards.last() exists.
        if (!inside || unquotedIndexOf(line, ':') < 0)
            continue;
        if (upper == "END:VCARD") {
            inside = false;
            continue;
        }
        if (upper.startsWith("VERSION:"))
            version21 = upper.endsWith("2.1");
        cards.last().properties.append(parseLine(line, version21));
    }
    // A card whose END is missing is returned with the properties read so far.
    return cards;
}

} // namespace qvn
