#include "office/CredentialsFile.h"

bool CredentialsFile::read(const QString &path, Credentials &credentials, QString &problem)
{
    QByteArray content;
    if (!readOwnFile(path, content, problem))
        return false;
    if (content.endsWith('\n'))
        content.chop(1);
    if (content.endsWith('\r'))
        content.chop(1);
    const qsizetype colon = content.indexOf(':');
    if (content.contains('\n') || content.contains('\0') || colon <= 0) {
        problem = tr("The credentials file \"%1\" must hold one line user:password.").arg(path);
        return false;
    }
    credentials.user = QString::fromUtf8(content.left(colon));
    credentials.password = QString::fromUtf8(content.mid(colon + 1));
    // The copy in the buffer goes; the strings are all that is left of it.
    content.fill('\0');
    return true;
}
