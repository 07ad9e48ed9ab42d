#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// The keys of an INI file held in memory and turned into the file's text
// here, so that the text can be written whole and checked before it replaces
// anything (QSettings writes its files itself and, on a full disk, reports
// success for a file it left empty). The calls that fill it are those of
// QSettings, with the same groups, arrays and key rules, and the text is the
// one QSettings itself writes, so QSettings reads it back as its own.
class IniDocument
{
public:
    // Starts from every key QSettings reads from the file path, if any.
    void loadKeys(const QString &path);

    void beginGroup(const QString &prefix);
    void endGroup();
    // An array whose size is the number of elements written (elements of a
    // longer earlier array stay, and are not read).
    void beginWriteArray(const QString &prefix);
    void setArrayIndex(int index);
    void endArray();
    void setValue(const QString &key, const QVariant &value);

    QByteArray text() const;

private:
    struct Level
    {
        QString name;
        bool array = false;
        // The element now written, counted from 1 (0: none chosen yet), and
        // the most elements written so far.
        int elements = 0;
        int largest = 0;
    };

    QString prefix() const;

    QMap<QString, QVariant> keys;
    QList<Level> levels;
};
