/*
 * Takes in an untrusted text input under a fixed size bound and helps report on its lines. Reading
 * comes first and yields the decoded text with flags for a cut or a failed read. The line check
 * then takes that text and the cut flag and gives a line number, which the excerpt function can
 * turn into a short quotation for an error message.
 */
#include "data/BoundedInput.h"

#include <QFileDevice>

#include <algorithm>

BoundedInput readBoundedInput(QIODevice &device)
{
    QByteArray bytes;
    BoundedInput input;
    while (bytes.size() <= MaxInputBytes) {
        // Asking for one byte beyond the bound tells an input of exactly MaxInputBytes, which is
        // whole, from a longer one. The request never falls below 1 while the loop runs.
        const QByteArray chunk = device.read(MaxInputBytes + 1 - bytes.size());
        if (chunk.isEmpty()) {
            // An empty read means the end or an error, and only file devices are asked which; for
            // other devices `failed` stays false.
            const auto *file = qobject_cast<const QFileDevice *>(&device);
            input.failed = file && file->error() != QFileDevice::NoError;
            break;
        }
        bytes.append(chunk);
    }
    if (bytes.size() > MaxInputBytes) {
        input.tooLarge = true;
        bytes.truncate(MaxInputBytes);
    }
    // The cut counts bytes, so it can split a multi-byte character, whose remains decode to a
    // replacement character.
    input.text = QString::fromUtf8(bytes);
    return input;
}

int overlongLine(const QString &text, bool cutOff)
{
    int number = 1;
    qsizetype start = 0;
    // `start` may equal the size: after a final newline one empty line is still looked at. With
    // "a\n" and `cutOff` set the result is 2, otherwise 0.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            if (cutOff || text.size() - start > MaxInputLineLength)
                return number;
            return 0;
        }
        if (end - start > MaxInputLineLength)
            return number;
        start = end + 1;
        ++number;
    }
    return 0;
}

QString lineExcerpt(const QString &text, int line)
{
    constexpr qsizetype ExcerptLength = 40;
    qsizetype start = 0;
    for (int number = 1; number < line && start >= 0; ++number) {
        start = text.indexOf(u'\n', start);
        if (start >= 0)
            ++start;
    }
    // The text has fewer lines than asked for.
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(u'\n', start);
    const qsizetype length = (end < 0 ? text.size() : end) - start;
    QString excerpt = text.mid(start, std::min(length, ExcerptLength));
    // This goes by UTF-16 unit, so tabs and both halves of a surrogate pair become question marks.
    for (QChar &c : excerpt) {
        if (!c.isPrint())
            c = u'?';
    }
    return length > ExcerptLength ? excerpt + QStringLiteral("...") : excerpt;
}
