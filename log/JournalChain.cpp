/*
 * Builds and takes apart the digest tail of journal lines: the digest of one line goes into the
 * next, and a reader splits a line and recomputes its digest from the same inputs.
 */
#include "log/JournalChain.h"

#include <QCryptographicHash>

namespace {

constexpr int DigestLength = 64;
const QLatin1String DigestMark(" #");

bool isLowerHex(QStringView text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

QString journalGenesisDigest()
{
    return QString(DigestLength, u'0');
}

QString journalDigest(const QString &previous, const QString &content)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previous.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(content.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QString chainedJournalLine(const QString &content, const QString &previous)
{
    return content + DigestMark + journalDigest(previous, content);
}

JournalLineParts splitJournalLine(const QString &line)
{
    // Counted from the end, so a " #" inside the text is not taken for the mark: a 70-character
    // line gives 70 - 64 - 2 = 4, while a bare tail gives 0 and counts as undigested.
    const qsizetype mark = line.size() - DigestLength - DigestMark.size();
    if (mark > 0 && QStringView(line).mid(mark, DigestMark.size()) == DigestMark &&
        isLowerHex(QStringView(line).mid(mark + DigestMark.size())))
        return {line.left(mark), line.mid(mark + DigestMark.size())};
    return {line, QString()};
}
