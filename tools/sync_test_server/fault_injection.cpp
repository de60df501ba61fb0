/*
 * Picks the fault, if any, for each request. takeFor counts the request and uses the fault set for
 * its script; only without one does it draw from the random plan. Draws share one generator, so a
 * repeated run needs the same seed and the same order of requests.
 */
#include "fault_injection.h"

void FaultInjection::set(const QString& script, const ScriptFault& fault) {
    faults_[script] = fault;
}

void FaultInjection::clear(const QString& script) { faults_.erase(script); }

void FaultInjection::clearAll() { faults_.clear(); }

void FaultInjection::setRandomFaults(std::optional<RandomFaultPlan> plan) {
    plan_ = std::move(plan);
    randomDrawn_ = 0;
    if (plan_) random_.seed(plan_->seed);
}

std::optional<ScriptFault> FaultInjection::randomFault(const QString& script) {
    if (!plan_) return std::nullopt;
    if (plan_->scripts.isEmpty() ? script == QLatin1String("sync/socket")
                                 : !plan_->scripts.contains(script))
        return std::nullopt;
    // The draw is at least 0 and below 1, so a share of 0 hits no request and 1 hits each.
    if (random_.generateDouble() >= plan_->share) return std::nullopt;
    ++randomDrawn_;
    ScriptFault fault;
    switch (random_.bounded(6)) {
        case 0:
            fault.drop = ScriptFault::Drop::beforeHandling;
            break;
        case 1:
            fault.drop = ScriptFault::Drop::afterHandling;
            break;
        case 2:
            fault.status = 500;
            break;
        case 3:
            fault.delayMs = plan_->delayMs;
            // Without lateScripts this equals case 4, making answer delays two of the six
            // outcomes.
            fault.delayAnswerOnly = !plan_->lateScripts;
            break;
        case 4:
            fault.delayMs = plan_->delayMs;
            fault.delayAnswerOnly = true;
            break;
        default:
            fault.duplicate = true;
            break;
    }
    return fault;
}

std::optional<ScriptFault> FaultInjection::takeFor(const QString& script) {
    ++counts_[script];
    const auto it = faults_.find(script);
    if (it == faults_.end()) return randomFault(script);
    const ScriptFault fault = it->second;
    // The fault was copied above because erase destroys it. With times 2, the second request
    // removes it; -1 is not counted down.
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return fault;
}

int FaultInjection::requestCount(const QString& script) const {
    const auto it = counts_.find(script);
    return it == counts_.end() ? 0 : it->second;
}

void FaultInjection::resetCounts() { counts_.clear(); }
