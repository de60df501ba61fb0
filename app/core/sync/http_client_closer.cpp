#include "core/sync/http_client_closer.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

namespace {

// Deletes the clients handed to it, one after the other, until it is told to finish; it
// runs no event loop, so what is posted to a client meanwhile is dropped with it.
class CloserThread : public QThread {
public:
    void hand(QObject* client) {
        {
            std::lock_guard lock(mutex_);
            clients_.push_back(client);
        }
        wake_.notify_one();
    }

    // Returns once every client handed over is destroyed and the thread has ended.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        wait();
    }

protected:
    void run() override {
        for (;;) {
            QObject* client = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !clients_.empty(); });
                if (clients_.empty()) return;
                client = clients_.front();
                clients_.pop_front();
            }
            delete client;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QObject*> clients_;
    bool stopping_ = false;
};

struct State {
    std::mutex mutex;
    CloserThread* thread = nullptr;
    std::set<QObject*> exchanges;
    bool routineInstalled = false;
    // The application object is going: clients are destroyed where they are handed over.
    bool shuttingDown = false;
};

State& state() {
    // Never destroyed: exchanges may still end while the process's statics are destroyed.
    static auto* shared = new State;
    return *shared;
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs while the application object is destroyed, on its thread.
void shutDown() {
    State& s = state();
    CloserThread* thread = nullptr;
    std::set<QObject*> exchanges;
    {
        std::lock_guard lock(s.mutex);
        s.routineInstalled = false;
        s.shuttingDown = true;
        exchanges.swap(s.exchanges);
        thread = s.thread;
        s.thread = nullptr;
    }
    // Each ends its request and hands its client back here, where it is destroyed at once.
    for (QObject* exchange : exchanges) delete exchange;
    if (thread) {
        thread->finish();
        delete thread;
    }
    std::lock_guard lock(s.mutex);
    s.shuttingDown = false;
}

void installShutDown(State& s) {
    if (s.routineInstalled) return;
    s.routineInstalled = true;
    qAddPostRoutine(&shutDown);
}

}  // namespace

namespace http_client_closer {

void close(QObject* client) {
    if (!client) return;
    State& s = state();
    CloserThread* thread = nullptr;
    if (onMainThread() && client->thread() == QThread::currentThread() && !client->parent()) {
        std::lock_guard lock(s.mutex);
        if (!s.shuttingDown) {
            if (!s.thread) {
                s.thread = new CloserThread;
                s.thread->setObjectName(QStringLiteral("HTTP client closer"));
                s.thread->start();
                installShutDown(s);
            }
            thread = s.thread;
        }
    }
    if (!thread) {
        delete client;
        return;
    }
    client->moveToThread(thread);
    thread->hand(client);
}

void registerExchange(QObject* exchange) {
    if (!onMainThread()) return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.exchanges.insert(exchange);
    installShutDown(s);
}

void unregisterExchange(QObject* exchange) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.exchanges.erase(exchange);
}

}  // namespace http_client_closer
