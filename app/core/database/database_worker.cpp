#include "core/database/database_worker.h"

DatabaseWorker::~DatabaseWorker() { stop(); }

void DatabaseWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(std::move(job));
        if (!thread_.joinable() && !queue_->stopping && queue_->threadId == std::thread::id()) {
            thread_ = std::thread([queue = queue_] { loop(queue); });
            queue_->threadId = thread_.get_id();
        }
    }
    queue_->wake.notify_one();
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
    if (thread_.joinable()) thread_.detach();
    drain(*queue);
}

void DatabaseWorker::drain(Queue& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.jobs.empty()) return;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        job();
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
        job();
    }
}
