#include "core/database/database_worker.h"

#include <QMetaObject>

DatabaseWorker::DatabaseWorker() : owner_(std::make_unique<QObject>()) {
    queue_->owner = owner_.get();
}

DatabaseWorker::~DatabaseWorker() {
    stop();
    // Jobs not yet handed back go here; none of them can hold what owns this worker.
    std::vector<std::function<void()>> finished;
    {
        std::lock_guard lock(queue_->mutex);
        finished.swap(queue_->finished);
    }
    // Stopped on its own thread: the owner object belongs to the owning thread and may only
    // be deleted there.
    if (owner_ && isWorkerThread()) owner_.release()->deleteLater();
}

bool DatabaseWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->stopping) return false;
        queue_->jobs.push_back(std::move(job));
        if (!thread_.joinable() && queue_->threadId == std::thread::id()) {
            thread_ = std::thread([queue = queue_] { loop(queue); });
            queue_->threadId = thread_.get_id();
        }
    }
    queue_->wake.notify_one();
    return true;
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
    queue_->ran.wait(lock, [&] { return queue_->jobs.empty() && !queue_->running; });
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
            if (queue->jobs.empty()) return;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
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
            queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
            if (queue->jobs.empty()) return;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
            queue->running = true;
        }
        runAndRelease(queue, std::move(job));
    }
}
