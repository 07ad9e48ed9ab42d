/*
 * Maps display names to the .ini file names they are stored under. A name the running system
 * accepts keeps its own text; another is spelt with "~" and hexadecimal digits, of its characters
 * or of their hash. deviceFileNames() collects the files of the plain names first and fits the
 * spelt ones around them, so a result depends on the whole list and not on one name alone.
 */
#include "data/DeviceFileName.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString Extension = QStringLiteral(".ini");

// A spelt name longer than this is hashed, so that its file name stays far
// below the file system's limit.
constexpr int MaxSpeltChars = 50;

#ifdef Q_OS_WIN
bool isForbiddenOnWindows(QChar c)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || forbidden.contains(c);
}

bool isReservedOnWindows(const QString &name)
{
    // A reserved name stays reserved with an extension: "com1.old" matches, while "COM10" does
    // not.
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

bool isPlainOnThisSystem(const QString &name)
{
    if ((name + Extension).size() > MaxFileNameBytes || name.endsWith(QLatin1Char('.')) ||
        name.endsWith(QLatin1Char(' ')) || isReservedOnWindows(name))
        return false;
    for (QChar c : name) {
        if (isForbiddenOnWindows(c))
            return false;
    }
    return true;
}

// Windows finds "Kasse.ini" under "KASSE.ini" too.
QString fileKey(const QString &file)
{
    return file.toCaseFolded();
}
#else
bool isPlainOnThisSystem(const QString &name)
{
    return (name + Extension).toUtf8().size() <= MaxFileNameBytes;
}

QString fileKey(const QString &file)
{
    return file;
}
#endif

QByteArray utf16Bytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size() * 2);
    for (QChar c : name) {
        // High byte first, so the digits read as code units: "a/b" becomes 0061002f0062.
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

QString spelt(const QString &name)
{
    const QByteArray bytes = utf16Bytes(name);
    // At 50 characters this gives "~" and 200 digits, 205 characters with the extension; the
    // hashed form is 70 at any length.
    if (name.size() <= MaxSpeltChars)
        return QLatin1Char('~') + QString::fromLatin1(bytes.toHex());
    return QStringLiteral("~~") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

bool isPlainDeviceName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || !name.isValidUtf16())
        return false;
    return isPlainOnThisSystem(name);
}

QStringList deviceFileNames(const QStringList &names)
{
    QStringList files;
    files.reserve(names.size());
    // Plain names claim their files before any other name is spelt, so a spelt name gives way even
    // to a plain one later in the list.
    QSet<QString> taken;
    for (const QString &name : names) {
        if (isPlainDeviceName(name))
            taken.insert(fileKey(name + Extension));
    }
    QHash<QString, QString> speltFiles;
    for (const QString &name : names) {
        if (isPlainDeviceName(name)) {
            files << name + Extension;
            continue;
        }
        // A repeated name takes the file already chosen for it; a second search would find that
        // file taken and add a number.
        auto known = speltFiles.constFind(name);
        if (known == speltFiles.constEnd()) {
            const QString base = spelt(name);
            QString file = base + Extension;
            // With a display plainly named "~002f" in the list, the name "/" finds ~002f.ini taken
            // and gets ~002f~1.ini.
            for (int n = 1; taken.contains(fileKey(file)); ++n)
                file = base + QLatin1Char('~') + QString::number(n) + Extension;
            taken.insert(fileKey(file));
            known = speltFiles.insert(name, file);
        }
        files << known.value();
    }
    return files;
}
