#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;

namespace velqo {

// The named connection, opened when it is registered but closed.
QSqlDatabase OpenedConnection(const QString& name);

// Prepares text on db, binds values by position and runs it. On failure the
// query holds the driver's error.
bool RunBound(QSqlQuery& query, const QString& text, const QVariantList& values);

// True when sqlite_master lists a table of that name.
bool TableExists(const QSqlDatabase& db, const QString& table);

// The debug line written when a write fails: driver text, then "插入失败".
// A statement the database refused is also reported to the StorageAlarm.
void LogWriteFailure(const QSqlQuery& query);

}  // namespace velqo
