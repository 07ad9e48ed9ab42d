#include "data/IniValues.h"

#include "log/LoggingCategories.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace {

int presentElements(QSettings &file, const QString &array, int limit)
{
    file.beginGroup(array);
    int highest = 0;
    for (const QString &group : file.childGroups()) {
        bool number = false;
        const int element = group.toInt(&number);
        if (number && element > highest)
            highest = element;
    }
    file.endGroup();
    return qMin(highest, limit);
}

// QSettings writes a backslash in a value as two, so an odd run at the end of
// a line was typed by hand and joins the next line to this one.
bool endsInLoneBackslash(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    int run = 0;
    while (run < line.size() && line.at(line.size() - 1 - run) == '\\')
        ++run;
    return run % 2 == 1;
}

// What QSettings cannot take as a line of an INI file: neither blank, nor a
// comment (";"), nor a section header, nor a key with "=".
bool isUnreadableLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty() || text.startsWith(';'))
        return false;
    if (text.startsWith('['))
        return !text.contains(']');
    return !text.contains('=') || endsInLoneBackslash(text);
}

} // namespace

QString iniText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<bool> iniFlag(const QVariant &value)
{
    // A list ("yes,no") is no flag; iniText() would join it into one.
    if (value.typeId() == QMetaType::QStringList)
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") ||
        text == QLatin1String("on") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("no") ||
        text == QLatin1String("off") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QString iniFlagWords()
{
    return QStringLiteral("true/false, yes/no, on/off, 1/0");
}

ArraySize readArraySize(QSettings &file, const QString &array, int limit)
{
    ArraySize size;
    const QVariant stored = file.value(array + QStringLiteral("/size"));
    if (!stored.isValid())
        return size;
    size.stored = iniText(stored);
    bool number = false;
    const qlonglong declared = size.stored.trimmed().toLongLong(&number);
    if (!number || declared < 0) {
        size.note = ArraySize::Unreadable;
        size.count = presentElements(file, array, limit);
    } else if (declared > limit) {
        size.note = ArraySize::Cut;
        size.count = presentElements(file, array, limit);
    } else {
        size.count = int(declared);
    }
    if (size.note != ArraySize::AsStored)
        qCWarning(lcSettings) << "Array" << array << "of size" << size.stored << "read with"
                              << size.count << "elements";
    return size;
}

quint8 triesFromIni(const QVariant &value)
{
    const int tries = quint8(value.toInt());
    return quint8(qBound(1, tries, 100));
}

bool hasUnreadableLines(const QString &path)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        // Sections are parsed on first use; asking for every key parses all.
        // QSettings keeps files it has parsed, and reports their faults only
        // the first time, so the lines are also looked at here.
        settings.allKeys();
        if (settings.status() != QSettings::NoError)
            return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return true;
    const QList<QByteArray> lines = text.split('\n');
    return std::any_of(lines.cbegin(), lines.cend(), isUnreadableLine);
}
