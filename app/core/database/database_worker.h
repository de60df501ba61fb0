#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One background thread that runs jobs one at a time, in the order they were posted.
// Started by the first job.
//
// Shutdown rule, for the worker and everything built on it (DatabaseCore, AppDatabase):
// - A job holds a shared reference to whatever it runs against, so nothing it uses can go
//   while it is queued or running.
// - A finished job is never destroyed on the worker thread: the worker hands it back to the
//   application's thread (through its event loop), so the last reference to a database,
//   when a job held it, is let go there and the database's destructor never runs on its own
//   worker. The posted call carries no job itself, only a weak way back to the worker's
//   queue, so Qt may drop it at any time without letting anything go under its own locks.
// - stop() refuses every later post, lets the queue drain, joins, then lets go of the
//   finished jobs not handed back yet. A refused post returns false and the job is not run;
//   callers fail the job's future with a clear error.
// - Should the worker still be stopped on its own thread (a job destroying the object that
//   owns the worker), it runs what is still queued right there and lets the thread end by
//   itself: joining itself would wait for ever. Jobs are then let go in place.
// - A worker made on a thread other than the application's lets go of its jobs in place.
class DatabaseWorker {
public:
    // Finished jobs are handed back to the application's thread when made on it.
    DatabaseWorker();
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    // False once stop() has begun: the job is dropped unrun, here, on the calling thread.
    [[nodiscard]] bool post(std::function<void()> job);
    void stop();
    bool isWorkerThread() const;

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        std::thread::id threadId;
        // Finished jobs waiting to be let go on the application's thread, and whether a call
        // to do so is on its way. Off: they are let go in place.
        bool releaseElsewhere = false;
        std::vector<std::function<void()>> finished;
        bool releaseAsked = false;
    };

    static void loop(const std::shared_ptr<Queue>& queue);
    static void drain(const std::shared_ptr<Queue>& queue);
    static void runAndRelease(const std::shared_ptr<Queue>& queue, std::function<void()> job);
    static void releaseFinished(Queue& queue);

    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::thread thread_;
};
