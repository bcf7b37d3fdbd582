#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A one-route HTTP server on 127.0.0.1 (a free port): every request gets the
// same answer. It may drop the connection instead of answering, send the body
// in pieces a few milliseconds apart, or drop it halfway through the body.
class FakeHttpServer : public QObject {
public:
    int status = 200;            // 0: the connection is dropped as soon as the request arrives
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    int pieceSize = 0;           // > 0: the body goes in pieces of this size, pauseMs apart
    int pauseMs = 3;
    bool dropHalfway = false;    // the headers promise the whole body; half of it comes

    int requests = 0;            // requests answered (or dropped) so far
    QByteArray lastPath;         // path of the last request

    FakeHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:port/" + path
    QString url(const QString& path) const;

private:
    void answer(QTcpSocket* s);
    QTcpServer m_server;
};
