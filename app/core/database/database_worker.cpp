#include "core/database/database_worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

DatabaseWorker::DatabaseWorker() {
    QCoreApplication* app = QCoreApplication::instance();
    queue_->releaseElsewhere = app && app->thread() == QThread::currentThread();
}

DatabaseWorker::~DatabaseWorker() {
    stop();
    if (!isWorkerThread()) releaseFinished(*queue_);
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
        queue->releaseElsewhere = false;
    }
    if (thread_.joinable()) thread_.detach();
    drain(queue);
}

void DatabaseWorker::runAndRelease(const std::shared_ptr<Queue>& queue, std::function<void()> job) {
    job();
    {
        std::lock_guard lock(queue->mutex);
        if (!queue->releaseElsewhere) return;  // let go here, on leaving
        queue->finished.push_back(std::move(job));
        if (queue->releaseAsked) return;
        queue->releaseAsked = true;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::weak_ptr<Queue>(queue)] {
            if (auto alive = weak.lock()) releaseFinished(*alive);
        },
        Qt::QueuedConnection);
}

void DatabaseWorker::releaseFinished(Queue& queue) {
    std::vector<std::function<void()>> finished;
    {
        std::lock_guard lock(queue.mutex);
        finished.swap(queue.finished);
        queue.releaseAsked = false;
    }
    // Outside the lock: letting go may end a database, which stops this very worker.
    finished.clear();
}

void DatabaseWorker::drain(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->jobs.empty()) return;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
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
        }
        runAndRelease(queue, std::move(job));
    }
}
