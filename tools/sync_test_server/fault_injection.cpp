#include "fault_injection.h"

void FaultInjection::set(const QString& script, const ScriptFault& fault) {
    faults_[script] = fault;
}

void FaultInjection::clear(const QString& script) { faults_.erase(script); }

void FaultInjection::clearAll() { faults_.clear(); }

std::optional<ScriptFault> FaultInjection::takeFor(const QString& script) {
    ++counts_[script];
    const auto it = faults_.find(script);
    if (it == faults_.end()) return std::nullopt;
    const ScriptFault fault = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return fault;
}

int FaultInjection::requestCount(const QString& script) const {
    const auto it = counts_.find(script);
    return it == counts_.end() ? 0 : it->second;
}

void FaultInjection::resetCounts() { counts_.clear(); }
