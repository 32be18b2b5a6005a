// Waiting in tests: the engine, the fake engine and the widgets deliver
// everything through the event loop, so tests run the loop until a condition
// holds or the time is up.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace lv::test {

// Runs the event loop until done() or timeoutMs have passed; false on time-out.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets the loop run for ms (for things that must not happen).
inline void Settle(int ms)
{
    WaitFor([] { return false; }, ms);
}

} // namespace lv::test
