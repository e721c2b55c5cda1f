#include "libbedrock/sql_helpers.h"

#include "libbedrock/storage_alarm.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace velqo {

QSqlDatabase OpenedConnection(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid() && !db.isOpen())
        db.open();
    return db;
}

bool RunBound(QSqlQuery& query, const QString& text, const QVariantList& values)
{
    if (!query.prepare(text))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

bool TableExists(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    return RunBound(query, QStringLiteral("select * from sqlite_master where type='table' and name=?"),
                    {table}) &&
           query.next();
}

void LogWriteFailure(const QSqlQuery& query)
{
    qDebug().noquote() << query.lastError().text() << QStringLiteral("插入失败");
    // A statement that failed in the database (full, read-only, damaged):
    // what it held is lost, and the user is to hear of it.
    if (query.lastError().type() != QSqlError::NoError)
        StorageAlarm::Instance()->Report(query.lastQuery().section(QLatin1Char(' '), 0, 2),
                                         query.lastError().text());
}

}  // namespace velqo
