#include "app/qt/single_instance.h"

#include <unistd.h>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QtEndian>

namespace hmp::app {

QByteArray FrameMessage(const QByteArray& body) {
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), framed.data());
    return framed + body;
}

int TakeMessage(QByteArray& buffer, QByteArray* body) {
    if (buffer.size() < 4) {
        return 0;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > static_cast<quint32>(kMaxMessageBytes)) {
        return -1;
    }
    if (buffer.size() < 4 + static_cast<qsizetype>(length)) {
        return 0;
    }
    *body = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return 1;
}

}  // namespace hmp::app

QString CQPSingleInstanceServer::DefaultName() {
    return QStringLiteral("halvermoore-project-%1").arg(static_cast<qulonglong>(getuid()));
}

bool CQPSingleInstanceServer::Listen(const QString& name, Handler handler) {
    handler_ = std::move(handler);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name)) {
        // Nobody answers there (Forward failed before we got here): a stale socket.
        QLocalServer::removeServer(name);
        if (!server_.listen(name)) {
            return false;
        }
    }
    connect(&server_, &QLocalServer::newConnection, this, &CQPSingleInstanceServer::OnConnection);
    return true;
}

void CQPSingleInstanceServer::OnConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        buffers_[socket];
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            buffers_.erase(socket);
            socket->deleteLater();
        });
        OnReadable(socket);
    }
}

void CQPSingleInstanceServer::OnReadable(QLocalSocket* socket) {
    auto it = buffers_.find(socket);
    if (it == buffers_.end()) {
        return;
    }
    it->second += socket->readAll();
    QByteArray body;
    while (true) {
        const int taken = hmp::app::TakeMessage(it->second, &body);
        if (taken == 0) {
            return;
        }
        if (taken < 0) {
            socket->write(hmp::app::FrameMessage("error"));
            socket->flush();
            buffers_.erase(it);
            socket->disconnectFromServer();
            return;
        }
        QString answer = QStringLiteral("error");
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(body);
        SQPForwardedCommand command;
        if (!decoder.hasError() &&
            hmp::app::ParseForwardedCommand(text.toStdU16String(), &command, nullptr) && handler_) {
            answer = handler_(command);
        }
        socket->write(hmp::app::FrameMessage(answer.toUtf8()));
        socket->flush();
    }
}

bool CQPSingleInstanceServer::Forward(const QString& name,
                                      const std::vector<std::u16string>& commands,
                                      std::vector<QString>* answers, int timeout_ms) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeout_ms)) {
        return false;
    }
    QByteArray buffer;
    for (const std::u16string& command : commands) {
        socket.write(hmp::app::FrameMessage(QString::fromStdU16String(command).toUtf8()));
        socket.flush();
        QByteArray body;
        int taken = 0;
        while ((taken = hmp::app::TakeMessage(buffer, &body)) == 0) {
            if (!socket.waitForReadyRead(timeout_ms)) {
                break;
            }
            buffer += socket.readAll();
        }
        answers->push_back(taken == 1 ? QString::fromUtf8(body) : QStringLiteral("error"));
    }
    socket.disconnectFromServer();
    return true;
}
