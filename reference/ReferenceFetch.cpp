/*
 * Gets a feed's bytes by one of two paths and reports both through finished(), with either the
 * bytes or a problem text. start() drops a running download, resets the shared buffer and picks
 * readFile() or download(). A download gathers its bytes in takeArrived() as they come;
 * downloaded() then takes the rest and judges the outcome.
 */
#include "reference/ReferenceFetch.h"

#include "log/LoggingCategories.h"
#include "reference/ReferenceFeed.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

bool isReferenceAddress(const QString &source)
{
    return source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

ReferenceFetch::ReferenceFetch(QObject *parent) : QObject(parent) {}

void ReferenceFetch::start(const QString &source, int timeoutSeconds)
{
    // Disconnecting comes first because abort() emits the reply's finished() at once; otherwise
    // downloaded() would report the fetch that is being given up.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    received.clear();
    tooLarge = false;
    if (isReferenceAddress(source))
        download(source, timeoutSeconds);
    else
        readFile(source);
}

void ReferenceFetch::readFile(const QString &path)
{
    QByteArray bytes;
    QString problem;
    const QFileInfo info(path);
    QFile file(path);
    // Only a plain file: a FIFO or a device would block or never end.
    if (!info.exists())
        problem = tr("there is no file %1").arg(path);
    else if (!info.isFile())
        problem = tr("%1 is not a plain file").arg(path);
    else if (info.size() > MaxReferenceFeedBytes)
        problem = tr("%1 is larger than %2 bytes").arg(path).arg(MaxReferenceFeedBytes);
    else if (!file.open(QIODevice::ReadOnly))
        problem = tr("cannot read %1: %2").arg(path, file.errorString());
    else {
        // One byte over the limit is asked for, so a file that grew after the size check shows up
        // as too large instead of being cut short unnoticed.
        bytes = file.read(MaxReferenceFeedBytes + 1);
        if (bytes.size() > MaxReferenceFeedBytes)
            problem = tr("%1 is larger than %2 bytes").arg(path).arg(MaxReferenceFeedBytes);
        else if (file.error() != QFileDevice::NoError)
            problem = tr("cannot read %1: %2").arg(path, file.errorString());
    }
    if (!problem.isEmpty())
        bytes.clear();
    // The zero timer emits from the event loop, after start() has returned, and drops the call if
    // this object is destroyed first.
    QTimer::singleShot(0, this, [this, bytes, problem] { emit finished(bytes, problem); });
}

void ReferenceFetch::download(const QString &address, int timeoutSeconds)
{
    if (!network) {
        // The office's proxy, as the browser on the same computer uses it.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        network = new QNetworkAccessManager(this);
    }
    this->timeoutSeconds = timeoutSeconds;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(timeoutSeconds * 1000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    qCDebug(lcData) << "Fetching the reference from" << request.url().toDisplayString();
    reply = network->get(request);
    connect(reply, &QNetworkReply::readyRead, this, &ReferenceFetch::takeArrived);
    connect(reply, &QNetworkReply::finished, this, &ReferenceFetch::downloaded);
}

void ReferenceFetch::takeArrived()
{
    received += reply->readAll();
    if (received.size() > MaxReferenceFeedBytes && !tooLarge) {
        // The flag must be set before abort(), which runs downloaded() before it returns; by then
        // reply is null and must not be used here.
        tooLarge = true;
        reply->abort();
    }
}

void ReferenceFetch::downloaded()
{
    QNetworkReply *done = reply;
    done->deleteLater();
    // Cleared before finished() is emitted, so a slot may call start() again without aborting this
    // reply.
    reply = nullptr;
    if (!tooLarge)
        received += done->readAll();
    const QString address = done->request().url().toDisplayString();
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString problem;
    // The size test precedes the cancel test because stopping an oversized download also ends in
    // OperationCanceledError; otherwise that error means the transfer timeout. A status such as
    // 404 is reported ahead of Qt's own error text, and 0 means no HTTP status came.
    if (tooLarge || received.size() > MaxReferenceFeedBytes)
        problem = tr("%1 sends more than %2 bytes").arg(address).arg(MaxReferenceFeedBytes);
    else if (done->error() == QNetworkReply::OperationCanceledError)
        problem = tr("%1 did not answer within %2 s").arg(address).arg(timeoutSeconds);
    else if (status != 0 && status != 200)
        problem = tr("%1 answered %2 %3")
                      .arg(address)
                      .arg(status)
                      .arg(done->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    else if (done->error() != QNetworkReply::NoError)
        problem = tr("cannot fetch %1: %2").arg(address, done->errorString());
    if (!problem.isEmpty())
        received.clear();
    const QByteArray bytes = received;
    received.clear();
    emit finished(bytes, problem);
}
