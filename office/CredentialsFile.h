#pragma once

#include <QCoreApplication>
#include <QString>

// The broker's user and password, kept in a file of their own so that
// "main.ini" never holds the password. The password is never logged, shown or
// put in a message.
struct Credentials
{
    QString user;
    QString password;
};

class CredentialsFile
{
    Q_DECLARE_TR_FUNCTIONS(CredentialsFile)

public:
    // The longest file read; one line "user:password" is far shorter.
    static constexpr qint64 MaxBytes = 4096;

    // Reads one line "user:password" (the password may hold colons). The file
    // must be a regular file of at most MaxBytes that only its owner may
    // read or write; otherwise the result is false and `problem` says why
    // (never with the file's content), and `credentials` are left as they were.
    static bool read(const QString &path, Credentials &credentials, QString &problem);

private:
    // The whole file, once it is known to be a regular file of at most
    // MaxBytes that belongs to the user the program runs as and that no other
    // user may read; each system checks that its own way
    // (CredentialsFile_unix.cpp, CredentialsFile_win.cpp).
    static bool readOwnFile(const QString &path, QByteArray &content, QString &problem);
};
