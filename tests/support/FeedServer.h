#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on the loopback for the suites of the reference: each
// path answers as told, including the ways a real server fails. It listens on
// a port the system picks and reports, so no two suites ever meet.
class FeedServer : public QObject
{
public:
    enum class Behaviour
    {
        Whole,
        // Announces the whole length, sends half of it and hangs up.
        CutShort,
        // Reads the request and never answers.
        Silent
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Whole;
    };

    FeedServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }

    void answer(const QString &path, const Answer &answer) { answers.insert(path, answer); }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    int requests = 0;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QString path = words.size() >= 2 ? QString::fromLatin1(words.at(1)) : QString();
        pending.remove(socket);
        const Answer answer = answers.value(path, Answer{404, "not here"});
        if (answer.behaviour == Behaviour::Silent)
            return;
        const QByteArray body = answer.behaviour == Behaviour::CutShort
                                    ? answer.body.left(answer.body.size() / 2)
                                    : answer.body;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                      (answer.status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QString, Answer> answers;
    QHash<QTcpSocket *, QByteArray> pending;
};
