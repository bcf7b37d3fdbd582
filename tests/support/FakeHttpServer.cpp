/*
 * Implements FakeHttpServer. The constructor listens on the loopback at a port the system picks.
 * For each connection it gathers bytes until the blank line that ends the headers, records the
 * path, counts the request and calls answer. answer then aborts (status 0), writes headers and
 * body at once and closes, or sends the body from a timer in pieces, stopping at half when
 * dropHalfway is set.
 */
#include "support/FakeHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Codes not listed get a generic reason text; the status number itself is still sent as set.
    default: return "Status";
    }
}
} // namespace

FakeHttpServer::FakeHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                *request += s->readAll();
                // Any request body is never waited for; only the headers count. For "GET /a
                // HTTP/1.1" the second word gives "/a".
                if (!request->contains("\r\n\r\n")) return;
                lastPath = request->split(' ').value(1);
                // Cleared so that a later request on the same socket is parsed on its own.
                request->clear();
                ++requests;
                answer(s);
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString FakeHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port()) + path;
}

void FakeHttpServer::answer(QTcpSocket* s)
{
    if (status == 0) {
        s->abort();
        return;
    }
    s->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\nContent-Type: " + contentType
             + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
    if (pieceSize <= 0 && !dropHalfway) {
        s->write(body);
        s->disconnectFromHost();
        return;
    }
    const QByteArray data = body;
    // Example: a 10-byte body with dropHalfway and pieceSize 0 gives stopAt 5 and piece 5, so one
    // write of 5 bytes and then an abort. The max with 1 keeps piece above zero even for an empty
    // body.
    const qsizetype stopAt = dropHalfway ? data.size() / 2 : data.size();
    const qsizetype piece = pieceSize > 0 ? pieceSize : std::max<qsizetype>(stopAt, 1);
    const bool drop = dropHalfway;
    // The timer is a child of the socket, so it is deleted with it after the disconnect.
    auto* timer = new QTimer(s);
    connect(timer, &QTimer::timeout, s, [s, timer, data, stopAt, piece, drop, pos = qsizetype(0)]() mutable {
        if (pos >= stopAt) {
            timer->stop();
            if (drop) s->abort();
            else s->disconnectFromHost();
            return;
        }
        const qsizetype n = std::min(piece, stopAt - pos);
        s->write(data.constData() + pos, n);
        pos += n;
    });
    timer->start(pauseMs);
}
