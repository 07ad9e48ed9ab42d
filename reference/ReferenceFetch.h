#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Brings a feed's bytes from an http or https address, or from a file, without
// blocking the event loop: a central bank's server that hangs must not freeze
// the panel. At most MaxReferenceFeedBytes are taken; the download stops as
// soon as more arrive.
class ReferenceFetch : public QObject
{
    Q_OBJECT

public:
    explicit ReferenceFetch(QObject *parent = nullptr);

    // Starts fetching `source` (an address or a file path); finished() follows
    // once, later, also for a file. A fetch under way is given up.
    void start(const QString &source, int timeoutSeconds);

signals:
    // The feed's bytes, or why there are none (`problem` not empty).
    void finished(const QByteArray &bytes, const QString &problem);

private:
    void readFile(const QString &path);
    void download(const QString &address, int timeoutSeconds);
    void takeArrived();
    void downloaded();

    QNetworkAccessManager *network = nullptr;
    QPointer<QNetworkReply> reply;
    QByteArray received;
    bool tooLarge = false;
    int timeoutSeconds = 0;
};

// Whether `source` is an http or https address rather than a file path.
bool isReferenceAddress(const QString &source);
