// A browser process spoken to over the DevTools protocol through a pair of
// pipes (--remote-debugging-pipe: the browser reads commands on descriptor 3
// and writes answers and events on 4, each message JSON ended by a NUL byte).
// No debugging port is ever opened, so no other process can reach the browser.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QSocketNotifier;
class QTimer;

namespace lv::chromium {

class TDevToolsPipe : public QObject {
    Q_OBJECT
public:
    explicit TDevToolsPipe(QObject* parent = nullptr);
    ~TDevToolsPipe() override; // ends the browser at once

    // Starts program with arguments (--remote-debugging-pipe is added) in a
    // process group of its own, with environment. False with the reason when
    // it cannot be started.
    bool Start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, QString& error);
    bool Running() const;
    qint64 ProcessId() const;

    // The answer to one command: its result, or the protocol's error text.
    using TReply = std::function<void(const QJsonObject& result, const QString& error)>;
    // Sends a command, to a target's session when session is not empty. The
    // reply, when given, is called once from the event loop; when the
    // browser ends first, with the error "the browser ended".
    void Call(const QString& method, const QJsonObject& params = {}, const QString& session = {},
              TReply reply = {});

    // Ends the browser and every process it started (its process group), at
    // once. Ended follows.
    void Kill();

signals:
    // An event of the browser or of one of its sessions.
    void Event(const QString& method, const QJsonObject& params, const QString& session);
    // The browser process is gone (or its pipe closed); why says how.
    void Ended(const QString& why);

private:
    void ReadMessages();
    void WritePending();
    void Dispatch(const QByteArray& message);
    void CloseAll(const QString& why);
    void WatchProcess();

    int FReadFd = -1;
    int FWriteFd = -1;
    QSocketNotifier* FReadNotifier = nullptr;
    QSocketNotifier* FWriteNotifier = nullptr;
    QByteArray FIncoming;
    qsizetype FScanned = 0; // FIncoming up to here holds no message end
    QByteArray FOutgoing;
    int FNextId = 0;
    QHash<int, TReply> FReplies;
    bool FEnded = false;
    qint64 FGroup = 0;
    // The browser was reaped (status kept), e.g. while a helper it left
    // still holds the pipe open.
    bool FReaped = false;
    int FStatus = 0;
    QTimer* FWatch = nullptr;
    QByteArray FStderrTail;
};

} // namespace lv::chromium
