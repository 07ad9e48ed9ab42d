/*
 * Holds settings as a map from full slash-separated keys to values and turns the map into INI text
 * in memory. Open groups and arrays live on a stack of levels, whose joined names go in front of
 * each key that is set, so begin and end calls must be paired and nested. Building the text splits
 * each key at its first slash into section and remainder. Each value is first given a type mark
 * where it needs one and then escaped; that order matters, since the marks decide how the bytes
 * inside them are escaped.
 */
#include "data/IniDocument.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringEncoder>
#include <QStringList>

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// Slashes separate the levels of a key: none at the ends, never two.
QString normalizedKey(const QString &key)
{
    // Dropping empty parts turns "/a//b/" into "a/b", so different spellings of one key meet in
    // the same map entry.
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

bool isPlainKeyCharacter(char16_t ch)
{
    // Spelled out as ASCII ranges because QChar's letter tests would also accept letters such as
    // "é", which must be escaped in a key.
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
           (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'-' || ch == u'.';
}

// A slash inside a key becomes a backslash; other characters outside the plain set become %XX up
// to 0xFF and %UXXXX above. A blank gives %20, "é" gives %E9 and "€" gives %U20AC. A character
// outside the basic plane is written as two %U groups, one for each surrogate.
void appendEscapedKey(const QString &key, QByteArray &out)
{
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if (isPlainKeyCharacter(ch)) {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += HexDigits[ch / 16];
            out += HexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(ch >> shift) & 0xF];
        }
    }
}

bool isHexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A value's text with the INI file's escapes, quoted where a reader would
// otherwise split it (at commas) or trim it (at blanks on its ends).
void appendEscapedText(const QString &text, QByteArray &out)
{
    // Texts with these marks carry raw bytes, one per character, so their high characters are
    // written as \x escapes; encoding them as UTF-8 would change the bytes. Other text is written
    // as UTF-8.
    const bool encoded = !(text.startsWith(QLatin1String("@ByteArray(")) ||
                           text.startsWith(QLatin1String("@Variant(")) ||
                           text.startsWith(QLatin1String("@DateTime(")));
    const qsizetype start = out.size();
    bool quoted = false;
    bool escapeNextIfDigit = false;
    // Kept across the loop because the encoder remembers a high surrogate until its low one
    // arrives; a new encoder for each character would break such pairs.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == u';' || code == u',' || code == u'=')
            quoted = true;
        // A hex digit right after \0 or a \x escape would be read as part of it, so it is escaped
        // too. U+0001 followed by "A" gives \x1\x41. The flag stays set, so a whole run of digits
        // is treated this way.
        if (escapeNextIfDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(code, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (code) {
        case u'\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(code);
            break;
        default:
            if (code <= 0x1F || (code >= 0x7F && !encoded)) {
                out += "\\x" + QByteArray::number(code, 16);
                escapeNextIfDigit = true;
            } else if (encoded) {
                out += QByteArray(toUtf8(QStringView(&ch, 1)));
            } else {
                out += char(code);
            }
        }
    }
    if (quoted ||
        (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        // Quotes are added last, since whether they are needed is known only after the whole text
        // has been seen. The position start matters because out already holds the key and earlier
        // list items.
        out.insert(start, '"');
        out += '"';
    }
}

// Serializes the value with QDataStream and puts each byte into one Latin-1 character between the
// mark and ")". The stream version is fixed by the caller, because the byte layout depends on it
// and a reader must use the same one.
QString streamed(const QVariant &value, const char *mark, QDataStream::Version version)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(version);
        stream << value;
    }
    return QLatin1String(mark) + QLatin1String(bytes.constData(), bytes.size()) + u')';
}

// The text a value is kept as, with the marks that tell its type.
QString valueText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) +
               u')';
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        // A text holding a null character gets a mark of its own. Otherwise a leading "@" is
        // doubled, so that "@home" is kept as "@@home" and not taken for a type mark.
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + u')';
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", rect.x(), rect.y(), rect.width(),
                                 rect.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QString::asprintf("@Size(%d %d)", size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QString::asprintf("@Point(%d %d)", point.x(), point.y());
    }
    case QMetaType::QDateTime:
        return streamed(value, "@DateTime(", QDataStream::Qt_5_6);
    default:
        return streamed(value, "@Variant(", QDataStream::Qt_4_0);
    }
}

void appendValue(const QVariant &value, QByteArray &out)
{
    const int type = value.metaType().id();
    // A one-element list is kept as its element, as a reader gives it back.
    const bool list = type == QMetaType::QStringList ||
                      (type == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendEscapedText(valueText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    // Without a mark, an empty list would leave nothing after the "=" and look like an empty
    // string.
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i != 0)
            out += ", ";
        // Items are escaped and quoted one by one, so a comma inside an item stays within quotes,
        // apart from the commas between items: "a,b" and "c" give "a,b", c.
        appendEscapedText(valueText(items.at(i)), out);
    }
}

} // namespace

// Keys already in memory stay unless the file has the same key, whose value then replaces theirs.
// Values set afterwards override the loaded ones.
void IniDocument::loadKeys(const QString &path)
{
    const QSettings file(path, QSettings::IniFormat);
    for (const QString &key : file.allKeys())
        keys.insert(key, file.value(key));
}

// Joins the open levels into the start of a full key, ending in a slash. With group "a" open and
// array "b" at its second element, this gives "a/b/2/". An array with no element chosen yet adds
// only its name.
QString IniDocument::prefix() const
{
    QString text;
    for (const Level &level : levels) {
        text += level.name;
        if (level.array && level.elements > 0)
            text += u'/' + QString::number(level.elements);
        text += u'/';
    }
    return text;
}

void IniDocument::beginGroup(const QString &name)
{
    levels.append(Level{normalizedKey(name), false, 0, 0});
}

void IniDocument::endGroup()
{
    // Does nothing when the innermost level is an array, which only endArray closes.
    if (!levels.isEmpty() && !levels.last().array)
        levels.removeLast();
}

void IniDocument::beginWriteArray(const QString &name)
{
    // The full key is built before the array's own level is pushed, since prefix() would otherwise
    // include it. The old size goes now, and endArray sets the new one.
    const QString size = prefix() + normalizedKey(name) + QStringLiteral("/size");
    keys.remove(size);
    levels.append(Level{normalizedKey(name), true, 0, 0});
}

void IniDocument::setArrayIndex(int index)
{
    if (levels.isEmpty() || !levels.last().array)
        return;
    Level &array = levels.last();
    // Callers count from 0, the file from 1: index 3 writes element 4. A negative index counts as
    // 0. The largest element is kept apart, so going back to a lower index does not shrink the
    // final size.
    array.elements = std::max(index, 0) + 1;
    array.largest = std::max(array.largest, array.elements);
}

void IniDocument::endArray()
{
    if (levels.isEmpty() || !levels.last().array)
        return;
    // Taken off the stack before the size is set, so that the key becomes "b/size" beside the
    // elements and not "b/4/size". An array without elements gets size 0.
    const Level array = levels.takeLast();
    setValue(array.name + QStringLiteral("/size"), array.largest);
}

void IniDocument::setValue(const QString &key, const QVariant &value)
{
    const QString name = normalizedKey(key);
    // A key made only of slashes, or empty, is dropped, as it would name the level itself.
    if (!name.isEmpty())
        keys.insert(prefix() + name, value);
}

QByteArray IniDocument::text() const
{
    // Sections by name, the keys of each by name, the top level as
    // "General": the order in which QSettings writes them.
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // Only the first slash separates section from key: "a/b/c" goes to section "a" as "b/c",
        // which is later written as b\c. Keys without a slash share the empty section name, which
        // sorts first.
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray header;
        appendEscapedKey(section.key(), header);
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        if (section != sections.cbegin())
            out += '\n';
        out += header + '\n';
        for (auto it = section.value().cbegin(); it != section.value().cend(); ++it) {
            appendEscapedKey(it.key(), out);
            out += '=';
            appendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}
