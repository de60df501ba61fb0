#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One background thread that runs jobs one at a time, in the order they were posted within
// their lane. Started by the first job.
//
// Two lanes: a job of the normal lane (a sale, a tap, a screen's read, a watched query's
// re-run) runs before every queued job of the bulk lane (a part of a long import), so a sale
// waits for the job running when it came, not for the import's work queued ahead of it.
// Watched queries stay in the normal lane: a job posted after a change then still runs after
// the re-runs that change caused, which is what waiting for a screen to settle relies on. Bulk jobs
// run in their order whenever no normal job waits, and one goes first after every four normal jobs
// that passed it, so no stream of normal jobs puts it off for good. A job never overtakes the one
// running.
//
// Shutdown rule, for the worker and everything built on it (DatabaseCore, AppDatabase):
// - A job holds a shared reference to whatever it runs against, so nothing it uses can go
//   while it is queued or running.
// - A finished job is never destroyed on the worker thread: the worker hands it back to the
//   thread that made the worker (through that thread's event loop), so the last reference
//   to a database, when a job held it, is let go there and the database's destructor never
//   runs on its own worker.
// - stop() refuses every later post, lets the queue drain, then joins. A refused post
//   returns false and the job is not run; callers fail the job's future with a clear error.
// - waitForQueuedJobs() waits only until the jobs queued so far have run, not for their hand-
//   back: the owning thread may be the one tearing down the events that the hand-back needs
//   (a finished job destroyed while the application's posted events are cleaned up), and
//   joining there would wait for ever on a worker that waits for that thread's event lock.
// - Should the worker still be stopped on its own thread (a job destroying the object that
//   owns the worker), it runs what is still queued right there and lets the thread end by
//   itself: joining itself would wait for ever.
class DatabaseWorker {
public:
    enum class Lane { normal, bulk };

    // Finished jobs are handed back to the calling thread.
    DatabaseWorker();
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    // False once stop() has begun: the job is dropped unrun, here, on the calling thread.
    [[nodiscard]] bool post(std::function<void()> job, Lane lane = Lane::normal);
    void stop();
    // Returns once every job posted so far has run; on the worker itself it returns at once.
    void waitForQueuedJobs();
    bool isWorkerThread() const;
    // Stops every worker of the process, lets each work off what is queued and waits until
    // its thread has ended; what they finished is let go here. Every later post is refused.
    // Installed as a post routine of the application object with the first worker thread.
    static void stopAllForExit();

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        // Told each time a job has run; with running it tells when the queue is worked off.
        std::condition_variable ran;
        bool running = false;
        std::deque<std::function<void()>> jobs;
        std::deque<std::function<void()>> bulkJobs;
        // Normal jobs run in a row while bulk work waited; after this many the next bulk job
        // goes first.
        static constexpr int kNormalRunsPastBulk = 4;
        int normalRunsPastBulk = 0;
        bool empty() const { return jobs.empty() && bulkJobs.empty(); }
        // The next job to run: the normal lane's first, else the bulk lane's. Queue not empty.
        std::function<void()> takeNext();
        bool stopping = false;
        std::thread::id threadId;
        // Set by the thread as it ends.
        bool exited = false;
        // Lives on the owning thread; finished jobs are destroyed there. Null once the
        // worker was stopped on its own thread: then they are destroyed in place.
        QObject* owner = nullptr;
        // Finished jobs waiting to be let go on the owning thread.
        std::vector<std::function<void()>> finished;
    };

    static void loop(const std::shared_ptr<Queue>& queue);
    static void drain(const std::shared_ptr<Queue>& queue);
    static void runAndRelease(const std::shared_ptr<Queue>& queue, std::function<void()> job);
    static void releaseFinished(const std::weak_ptr<Queue>& queue);
    struct Registry;
    static Registry& registry();
    static void installExitRoutine();

    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::unique_ptr<QObject> owner_;
    std::thread thread_;
};
