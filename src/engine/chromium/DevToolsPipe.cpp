/*
 * Starts the browser with its command and answer pipes in place and turns the byte streams into
 * replies and events. Call numbers a command, stores its reply under that number and queues the
 * text; ReadMessages cuts the incoming bytes at NUL and Dispatch finds the reply again or emits
 * Event. The end can be noticed by a read, a write, the watch timer or Kill, and all of them meet
 * in CloseAll, which acts once, kills the process group, fails the waiting replies and emits Ended
 * last. Replies and signal handlers may delete the object, so code that goes on after them checks
 * a QPointer first.
 */
#include "engine/chromium/DevToolsPipe.h"

#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lv::chromium {

namespace {

// The most one read takes, 65536 bytes; longer messages are put together over several reads.
constexpr qsizetype ReadChunk = 1 << 16;
constexpr qsizetype StderrKept = 4096;
// How often the browser process is looked at: its pipe alone does not tell
// when a helper it started holds the pipe open after it ended.
constexpr int WatchIntervalMs = 200;

// A descriptor at 10 or above, so that placing it at 3 or 4 in the child
// is always a real copy (a copy onto itself would keep close-on-exec).
int HighCopy(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

// Resetting to -1 makes a second call harmless; the destructor relies on this after CloseAll.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

TDevToolsPipe::TDevToolsPipe(QObject* parent) : QObject(parent) {}

TDevToolsPipe::~TDevToolsPipe()
{
    // Replies still waiting are dropped without being called, and Ended is not emitted.
    FReplies.clear();
    if (FGroup > 0 && !FEnded && !FReaped) {
        ::kill(pid_t(-FGroup), SIGKILL);
        ::waitpid(pid_t(FGroup), nullptr, 0);
    }
    CloseFd(FReadFd);
    CloseFd(FWriteFd);
}

bool TDevToolsPipe::Start(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment, QString& error)
{
    // FGroup keeps its value after the browser ends, so one object starts one browser in its life.
    if (FGroup > 0) {
        error = QStringLiteral("the browser was started already");
        return false;
    }
    // The -1 values let the failure path close all six entries, whichever of the pipes were
    // opened.
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0
        || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        error = QStringLiteral("no pipe for the browser: ") + QString::fromLocal8Bit(strerror(errno));
        for (int* p : {toChild, fromChild, errPipe}) {
            CloseFd(p[0]);
            CloseFd(p[1]);
        }
        return false;
    }
    int childIn = HighCopy(toChild[0]);
    int childOut = HighCopy(fromChild[1]);
    int childErr = HighCopy(errPipe[1]);
    CloseFd(toChild[0]);
    CloseFd(fromChild[1]);
    CloseFd(errPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copies made by dup2 do not carry close-on-exec, so 2, 3 and 4 survive into the browser,
    // while the high copies and this side's pipe ends close there by themselves.
    posix_spawn_file_actions_adddup2(&actions, childErr, 2);
    posix_spawn_file_actions_adddup2(&actions, childIn, 3);
    posix_spawn_file_actions_adddup2(&actions, childOut, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: ending the browser ends its helpers with it, and a
    // Ctrl+C at the terminal reaches only this program, which ends it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK
                                              | POSIX_SPAWN_SETSIGDEF);
    // A new program inherits the blocked and ignored signals of its parent. The empty mask and the
    // default actions keep this program's own signal setup from reaching the browser.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    // These arrays own the text that argv and envp point into, so they must stay alive and
    // unchanged until posix_spawn has returned. Both pointer lists end with a null pointer, as the
    // call demands.
    QList<QByteArray> argBytes;
    argBytes << program.toLocal8Bit();
    for (const QString& argument : arguments)
        argBytes << argument.toLocal8Bit();
    argBytes << QByteArrayLiteral("--remote-debugging-pipe");
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envBytes;
    for (const QString& entry : environment.toStringList())
        envBytes << entry.toLocal8Bit();
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // The program is taken as a path; posix_spawn does not search PATH.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its own copies now. Were the writing ends kept open here, the reads would not
    // see the end of the pipe when the browser goes.
    CloseFd(childIn);
    CloseFd(childOut);
    CloseFd(childErr);
    // posix_spawn returns the error number itself, so the text is made from its result and not
    // from errno.
    if (spawned != 0) {
        CloseFd(toChild[1]);
        CloseFd(fromChild[0]);
        CloseFd(errPipe[0]);
        error = program + QStringLiteral(" could not be started: ") + QString::fromLocal8Bit(strerror(spawned));
        return false;
    }
    // As leader of a new session the child also leads a new process group with its own pid as the
    // id, which is why kill can be given -FGroup.
    FGroup = pid;
    FWriteFd = toChild[1];
    FReadFd = fromChild[0];
    ::fcntl(FWriteFd, F_SETFL, ::fcntl(FWriteFd, F_GETFL) | O_NONBLOCK);
    ::fcntl(FReadFd, F_SETFL, ::fcntl(FReadFd, F_GETFL) | O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, ::fcntl(errPipe[0], F_GETFL) | O_NONBLOCK);

    FReadNotifier = new QSocketNotifier(FReadFd, QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TDevToolsPipe::ReadMessages);
    FWriteNotifier = new QSocketNotifier(FWriteFd, QSocketNotifier::Write, this);
    // A pipe with room is reported as writable again and again, so the notifier is on just while
    // WritePending has something left over.
    FWriteNotifier->setEnabled(false);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, &TDevToolsPipe::WritePending);
    // The browser's own messages are kept only to say why it failed.
    auto* errNotifier = new QSocketNotifier(errPipe[0], QSocketNotifier::Read, this);
    const int errFd = errPipe[0];
    connect(errNotifier, &QSocketNotifier::activated, this, [this, errNotifier, errFd] {
        char buffer[4096];
        const ssize_t n = ::read(errFd, buffer, sizeof buffer);
        if (n > 0) {
            // Keeps the newest 4096 bytes: 4000 kept plus 300 read make 4300, and the oldest 204
            // are dropped.
            FStderrTail.append(buffer, n);
            if (FStderrTail.size() > StderrKept)
                FStderrTail = FStderrTail.right(StderrKept);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            errNotifier->setEnabled(false);
            ::close(errFd);
        }
    });
    FWatch = new QTimer(this);
    connect(FWatch, &QTimer::timeout, this, &TDevToolsPipe::WatchProcess);
    FWatch->start(WatchIntervalMs);
    return true;
}

void TDevToolsPipe::WatchProcess()
{
    if (FEnded || FReaped || FGroup <= 0)
        return;
    int status = 0;
    // With WNOHANG this gives 0 at once while the browser is still running.
    if (::waitpid(pid_t(FGroup), &status, WNOHANG) != pid_t(FGroup))
        return;
    // A process can be waited for once, so the result is kept and CloseAll skips its own waitpid.
    FReaped = true;
    FStatus = status;
    // What it wrote before it ended still counts.
    QPointer<TDevToolsPipe> self(this);
    // This may already reach the end of the pipe and run CloseAll, or a handler may delete the
    // object; the CloseAll below then does nothing or is skipped.
    ReadMessages();
    if (self)
        CloseAll(QStringLiteral("the browser ended"));
}

bool TDevToolsPipe::Running() const
{
    return FGroup > 0 && !FEnded;
}

// 0 before a successful Start; the number stays after the browser has ended.
qint64 TDevToolsPipe::ProcessId() const
{
    return FGroup;
}

void TDevToolsPipe::Call(const QString& method, const QJsonObject& params, const QString& session,
                         TReply reply)
{
    if (FEnded || FWriteFd < 0) {
        // Answered later from the event loop, so the caller's code after Call runs before the
        // reply does.
        if (reply)
            QTimer::singleShot(0, this, [reply] { reply({}, QStringLiteral("the browser ended")); });
        return;
    }
    const int id = ++FNextId;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method},
                        {QStringLiteral("params"), params}};
    if (!session.isEmpty())
        message.insert(QStringLiteral("sessionId"), session);
    // Stored before anything is written: if the write finds the browser gone, CloseAll answers
    // this reply along with the others.
    if (reply)
        FReplies.insert(id, std::move(reply));
    FOutgoing += QJsonDocument(message).toJson(QJsonDocument::Compact);
    FOutgoing += '\0';
    WritePending();
}

void TDevToolsPipe::WritePending()
{
    while (!FOutgoing.isEmpty() && FWriteFd >= 0) {
        const ssize_t n = ::write(FWriteFd, FOutgoing.constData(), size_t(FOutgoing.size()));
        if (n > 0) {
            // A pipe may take part of the data: of 70000 bytes it might accept 65536, and the
            // other 4464 stay queued for the next round.
            FOutgoing.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The pipe is full. Waiting here would block the event loop, so the notifier calls
            // back when there is room.
            FWriteNotifier->setEnabled(true);
            return;
        }
        CloseAll(QStringLiteral("the browser stopped reading its commands"));
        return;
    }
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(false);
}

void TDevToolsPipe::ReadMessages()
{
    QPointer<TDevToolsPipe> self(this);
    bool atEnd = false;
    for (;;) {
        const qsizetype old = FIncoming.size();
        FIncoming.resize(old + ReadChunk);
        const ssize_t n = ::read(FReadFd, FIncoming.data() + old, size_t(ReadChunk));
        // Cuts the buffer back to what really arrived: after 1000 bytes it is old + 1000 long, and
        // after an error or the end it is old again.
        FIncoming.resize(old + qMax<ssize_t>(n, 0));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means just that nothing more is there for now; a read of 0 or another error means
        // the pipe is finished.
        atEnd = !(n < 0 && errno == EAGAIN);
        break;
    }
    // A large answer (a PDF) comes in many reads: the part before FScanned
    // holds no message end and is not searched again.
    qsizetype start = 0;
    // With "A", NUL, "B", NUL, "C" in the buffer, A and B are dispatched, start ends at 4 and "C"
    // stays with FScanned at 1. Testing self first keeps FIncoming untouched if a handler deleted
    // the object.
    for (qsizetype end; self && (end = FIncoming.indexOf('\0', qMax(start, FScanned))) >= 0; start = end + 1) {
        FScanned = 0;
        Dispatch(FIncoming.mid(start, end - start));
    }
    if (!self)
        return;
    FIncoming.remove(0, start);
    FScanned = FIncoming.size();
    if (atEnd) {
        // End of the pipe: the browser is gone.
        FIncoming.clear();
        CloseAll(QStringLiteral("the browser ended"));
    }
}

// Text that is not a JSON object parses to an empty one, has neither id nor method, and is passed
// over.
void TDevToolsPipe::Dispatch(const QByteArray& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    const QString session = message.value(QStringLiteral("sessionId")).toString();
    if (message.contains(QStringLiteral("id"))) {
        // Taking the reply out before calling it means it runs once. An id without a stored reply
        // gives an empty function, which also covers commands sent without one.
        const TReply reply = FReplies.take(message.value(QStringLiteral("id")).toInt());
        if (!reply)
            return;
        const QJsonObject error = message.value(QStringLiteral("error")).toObject();
        reply(message.value(QStringLiteral("result")).toObject(),
              error.isEmpty() ? QString()
                              : error.value(QStringLiteral("message")).toString(QStringLiteral("error")));
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    if (!method.isEmpty())
        emit Event(method, message.value(QStringLiteral("params")).toObject(), session);
}

// Ended is emitted before this returns, unless the browser had ended already.
void TDevToolsPipe::Kill()
{
    CloseAll(QStringLiteral("the browser was ended"));
}

void TDevToolsPipe::CloseAll(const QString& why)
{
    if (FEnded)
        return;
    // Set first, so that a reply or handler calling Kill or Call from below finds the pipe closed.
    FEnded = true;
    // The notifiers go off before their descriptors are closed, as the system may hand out the
    // same numbers again.
    if (FReadNotifier)
        FReadNotifier->setEnabled(false);
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(false);
    CloseFd(FReadFd);
    CloseFd(FWriteFd);
    if (FWatch)
        FWatch->stop();
    QString reason = why;
    if (FGroup > 0) {
        // Whatever is left of the browser and its helpers goes now.
        ::kill(pid_t(-FGroup), SIGKILL);
        // This wait blocks, but the group has just been sent SIGKILL. An exit code is added to the
        // reason when the browser exited by itself with a value other than 0; an end by signal
        // adds none.
        if (!FReaped && ::waitpid(pid_t(FGroup), &FStatus, 0) == pid_t(FGroup))
            FReaped = true;
        if (FReaped && WIFEXITED(FStatus) && WEXITSTATUS(FStatus) != 0)
            reason += QStringLiteral(" (exit code %1)").arg(WEXITSTATUS(FStatus));
    }
    const QByteArray tail = FStderrTail.trimmed();
    if (!tail.isEmpty()) {
        // The browser's last line usually says what went wrong.
        const QByteArray last = tail.mid(tail.lastIndexOf('\n') + 1).trimmed();
        reason += QStringLiteral(": ") + QString::fromLocal8Bit(last.right(300));
    }
    QHash<int, TReply> replies;
    // The replies move to a local table because one of them may delete this object, and its
    // destructor clears FReplies in the middle of the loop.
    replies.swap(FReplies);
    QPointer<TDevToolsPipe> self(this);
    for (const TReply& reply : std::as_const(replies)) {
        reply({}, QStringLiteral("the browser ended"));
        if (!self)
            return;
    }
    // Comes after the replies, so a listener hears of the end when no command is waiting any more.
    emit Ended(reason);
}

} // namespace lv::chromium
