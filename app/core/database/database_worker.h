#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One background thread that runs jobs one at a time, in the order they were posted.
// Started by the first job; stop() lets the queue drain, then joins.
//
// The last owner of a database can let go of it inside one of its own jobs, so the worker
// may be stopped and destroyed on its own thread. It then runs what is still queued right
// there and lets the thread end by itself; the queue lives in state the thread shares.
class DatabaseWorker {
public:
    DatabaseWorker() = default;
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    void post(std::function<void()> job);
    void stop();
    bool isWorkerThread() const;

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        std::thread::id threadId;
    };

    static void loop(const std::shared_ptr<Queue>& queue);
    static void drain(Queue& queue);

    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::thread thread_;
};
