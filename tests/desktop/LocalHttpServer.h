// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small HTTP server on 127.0.0.1 inside the test process, answering from a table of
// paths. It serves while the event loop runs (the update check's own wait runs it). A path
// may answer with a status and body, a redirect, or never (the connection stays open).
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;  // a redirect's target
        bool silent = false;  // accept and read the request, never answer
    };

    LocalHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    ~LocalHttpServer() {
        for (const QPointer<QTcpSocket> &s : m_open)
            if (s)
                s->abort();
    }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port()); }
    void answer(const QByteArray &path, const Answer &a) { m_answers.insert(path, a); }
    QList<QByteArray> requests;  // the paths asked for, in order

private:
    void serve(QTcpSocket *socket) {
        m_open.append(socket);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_pending[socket] += socket->readAll();
            if (!m_pending[socket].contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = m_pending[socket].left(m_pending[socket].indexOf("\r\n")).split(' ');
            m_pending.remove(socket);
            const QByteArray path = line.value(1);
            requests.append(path);
            const Answer a = m_answers.value(path, Answer{404, "<html><body>Not found</body></html>", {}, false});
            if (a.silent)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " Answer\r\n";
            if (!a.location.isEmpty())
                head += "Location: " + a.location + "\r\n";
            head += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(a.body.size())
                    + "\r\nConnection: close\r\n\r\n";
            socket->write(head + a.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_open;
};
