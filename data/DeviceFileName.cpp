#include "data/DeviceFileName.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// Long enough for any name an operator types, short enough that the name,
// ".ini" and a staging suffix stay within the 255 bytes file systems allow.
constexpr int MaxPlainBytes = 120;
constexpr int MaxSpeltChars = 50;

bool isForbiddenCharacter(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|~");
    return !c.isPrint() || forbidden.contains(c);
}

bool isReservedOnWindows(const QString &name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

QByteArray utf16Bytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size() * 2);
    for (QChar c : name) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

QString spelt(const QString &name)
{
    const QByteArray bytes = utf16Bytes(name);
    if (name.size() <= MaxSpeltChars)
        return QLatin1Char('~') + QString::fromLatin1(bytes.toHex());
    return QStringLiteral("~~") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

bool isPlainDeviceName(const QString &name)
{
    if (name.isEmpty() || name.toUtf8().size() > MaxPlainBytes)
        return false;
    const QChar first = name.front();
    const QChar last = name.back();
    if (first == QLatin1Char('.') || first == QLatin1Char(' ') || last == QLatin1Char('.') ||
        last == QLatin1Char(' '))
        return false;
    for (QChar c : name) {
        if (isForbiddenCharacter(c))
            return false;
    }
    return !isReservedOnWindows(name);
}

QString deviceFileName(const QString &name)
{
    return (isPlainDeviceName(name) ? name : spelt(name)) + QStringLiteral(".ini");
}
