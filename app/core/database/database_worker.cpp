#include "core/database/database_worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

// Every worker of the process, so that none outlives the application object.
struct DatabaseWorker::Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<Queue>> queues;
    // stopAllForExit has run: a worker made after it refuses every job.
    bool closed = false;
    bool routineInstalled = false;
};

DatabaseWorker::Registry& DatabaseWorker::registry() {
    // Never destroyed: workers may still be let go while the process's statics are.
    static auto* registry = new Registry;
    return *registry;
}

DatabaseWorker::DatabaseWorker() : owner_(std::make_unique<QObject>()) {
    queue_->owner = owner_.get();
    Registry& live = registry();
    std::lock_guard lock(live.mutex);
    std::erase_if(live.queues, [](const std::weak_ptr<Queue>& q) { return q.expired(); });
    live.queues.push_back(queue_);
    queue_->stopping = live.closed;
}

DatabaseWorker::~DatabaseWorker() {
    stop();
    // Jobs not yet handed back go here; none of them can hold what owns this worker.
    std::vector<std::function<void()>> finished;
    {
        std::lock_guard lock(queue_->mutex);
        finished.swap(queue_->finished);
        // stopAllForExit reads the owner under this lock; it must not find it deleted.
        queue_->owner = nullptr;
    }
    // Stopped on its own thread: the owner object belongs to the owning thread and may only
    // be deleted there.
    if (owner_ && isWorkerThread()) owner_.release()->deleteLater();
}

std::function<void()> DatabaseWorker::Queue::takeNext() {
    // A steady stream of normal jobs (sales rung up back to back, each posted as the one
    // before finishes) would otherwise keep bulk work waiting for ever.
    const bool bulkTurn =
        !bulkJobs.empty() && (jobs.empty() || normalRunsPastBulk >= kNormalRunsPastBulk);
    std::deque<std::function<void()>>& lane = bulkTurn ? bulkJobs : jobs;
    normalRunsPastBulk = bulkTurn || bulkJobs.empty() ? 0 : normalRunsPastBulk + 1;
    std::function<void()> job = std::move(lane.front());
    lane.pop_front();
    return job;
}

bool DatabaseWorker::post(std::function<void()> job, Lane lane) {
    bool started = false;
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->stopping) return false;
        (lane == Lane::bulk ? queue_->bulkJobs : queue_->jobs).push_back(std::move(job));
        if (!thread_.joinable() && queue_->threadId == std::thread::id()) {
            thread_ = std::thread([queue = queue_] { loop(queue); });
            queue_->threadId = thread_.get_id();
            started = true;
        }
    }
    queue_->wake.notify_one();
    if (started) installExitRoutine();
    return true;
}

void DatabaseWorker::installExitRoutine() {
    if (!QCoreApplication::instance()) return;
    Registry& live = registry();
    std::lock_guard lock(live.mutex);
    if (live.routineInstalled) return;
    live.routineInstalled = true;
    qAddPostRoutine(&DatabaseWorker::stopAllForExit);
}

void DatabaseWorker::stopAllForExit() {
    std::vector<std::shared_ptr<Queue>> queues;
    {
        Registry& live = registry();
        std::lock_guard lock(live.mutex);
        live.closed = true;
        live.routineInstalled = false;
        for (const std::weak_ptr<Queue>& weak : live.queues) {
            if (auto queue = weak.lock()) queues.push_back(std::move(queue));
        }
    }
    for (const auto& queue : queues) {
        {
            std::lock_guard lock(queue->mutex);
            queue->stopping = true;
        }
        queue->wake.notify_all();
    }
    for (const auto& queue : queues) {
        std::vector<std::function<void()>> finished;
        {
            std::unique_lock lock(queue->mutex);
            queue->ran.wait(lock,
                            [&] { return queue->exited || queue->threadId == std::thread::id(); });
            finished.swap(queue->finished);
            // The hand-backs still posted would find nothing; dropped now, while letting go of
            // an event takes no lock, so none is left for Qt to destroy under its own.
            if (queue->owner) QCoreApplication::removePostedEvents(queue->owner);
            queue->owner = nullptr;
        }
        // What the finished jobs held is let go here, on the owning thread.
        finished.clear();
    }
}

bool DatabaseWorker::isWorkerThread() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->threadId != std::thread::id() && std::this_thread::get_id() == queue_->threadId;
}

void DatabaseWorker::stop() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->wake.notify_one();
    if (!isWorkerThread()) {
        if (thread_.joinable()) thread_.join();
        return;
    }
    // On the worker itself: joining would wait for ever. Jobs still queued may use whatever
    // is being torn down, so they run now, while it still exists; then the thread is let go
    // and finds the queue empty when the current job returns.
    std::shared_ptr<Queue> queue = queue_;
    {
        std::lock_guard lock(queue->mutex);
        queue->owner = nullptr;
    }
    if (thread_.joinable()) thread_.detach();
    drain(queue);
}

void DatabaseWorker::waitForQueuedJobs() {
    if (isWorkerThread()) return;
    std::unique_lock lock(queue_->mutex);
    queue_->ran.wait(lock, [&] { return queue_->empty() && !queue_->running; });
}

void DatabaseWorker::runAndRelease(const std::shared_ptr<Queue>& queue, std::function<void()> job) {
    job();
    QObject* owner = nullptr;
    bool handBackDue = false;
    {
        std::lock_guard lock(queue->mutex);
        owner = queue->owner;
        queue->running = false;
        if (owner) {
            handBackDue = queue->finished.empty();
            queue->finished.push_back(std::move(job));
        }
    }
    queue->ran.notify_all();
    if (!handBackDue) return;
    // What the finished jobs captured is let go on the owning thread, when its event loop runs
    // the call. The call holds the queue only weakly and no job: should the application throw
    // its pending events away instead (at exit, under Qt's own event lock), nothing is
    // destroyed there, since destroying a database in that place would wait for that lock.
    std::weak_ptr<Queue> weak = queue;
    QMetaObject::invokeMethod(
        owner, [weak] { releaseFinished(weak); }, Qt::QueuedConnection);
}

void DatabaseWorker::releaseFinished(const std::weak_ptr<Queue>& weak) {
    const std::shared_ptr<Queue> queue = weak.lock();
    if (!queue) return;
    std::vector<std::function<void()>> finished;
    {
        std::lock_guard lock(queue->mutex);
        finished.swap(queue->finished);
    }
}

void DatabaseWorker::drain(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->empty()) return;
            job = queue->takeNext();
            queue->running = true;
        }
        runAndRelease(queue, std::move(job));
    }
}

void DatabaseWorker::loop(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->stopping || !queue->empty(); });
            if (queue->empty()) {
                queue->exited = true;
                lock.unlock();
                queue->ran.notify_all();
                return;
            }
            job = queue->takeNext();
            queue->running = true;
        }
        runAndRelease(queue, std::move(job));
    }
}
