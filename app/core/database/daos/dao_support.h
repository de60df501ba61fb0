#pragma once

#include <QString>

#include "core/database/db_session.h"
#include "core/utils/id_generator.h"

// Inserts a change set under its own id, or under a new UUID when it carries none, and
// returns the id the row got.
template <class ChangeSet>
QString insertWithId(DbSession& session, const ChangeSet& changeSet) {
    const QString id = changeSet.id().isPresent() ? changeSet.id().value() : generateUuid();
    typename ChangeSet::CopyFields withId;
    withId.id = Value<QString>(id);
    session.insert(changeSet.copyWith(std::move(withId)));
    return id;
}
