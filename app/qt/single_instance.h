#pragma once
// One running program per user. The first start listens on a local socket named after the
// user's id (only the user may connect); a later start sends its commands there and exits.
//
// Messages both ways are a 4-byte big-endian length and that many bytes of UTF-8. A command is
// answered "ok" or "error" after it ran, or "queued" when it waits for a modal dialog to close.
// A message that is too long, not UTF-8, or not a known command is answered "error"; a length
// beyond the limit closes the connection.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "app/application.h"

class QLocalSocket;

namespace hmp::app {
// Largest message body accepted: the longest command in UTF-8.
inline constexpr int kMaxMessageBytes = static_cast<int>(kMaxForwardedCommand) * 4;

QByteArray FrameMessage(const QByteArray& body);
// Takes one whole message off the front of `buffer`. 1: `body` holds it; 0: not complete yet;
// -1: the length is beyond the limit.
int TakeMessage(QByteArray& buffer, QByteArray* body);
}  // namespace hmp::app

class CQPSingleInstanceServer : public QObject {
    Q_OBJECT

public:
    // Answers "ok", "error" or "queued".
    using Handler = std::function<QString(const SQPForwardedCommand& command)>;

    explicit CQPSingleInstanceServer(QObject* parent = nullptr) : QObject(parent) {}

    // The socket name of this user.
    static QString DefaultName();
    // Listens under the name; a socket left behind by a program that is gone is removed first.
    bool Listen(const QString& name, Handler handler);
    QString FullName() const { return server_.fullServerName(); }

    // Sends the commands to a running program; false when none answers. `answers` gets one
    // answer per command, in order.
    static bool Forward(const QString& name, const std::vector<std::u16string>& commands,
                        std::vector<QString>* answers, int timeout_ms = 5000);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    Handler handler_;
    std::map<QLocalSocket*, QByteArray> buffers_;
    // Last: its sockets go (and say they disconnected) while the buffers still exist.
    QLocalServer server_;
};
