/*
 * Grows one object and appends it after each device; the array stores a copy, so devices a and b
 * give [{a}, {a, b}], not two alike.
 */
#include "mirolan/devicetest/device_list_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqo {

QString DeviceListText(const DeviceNames& devices)
{
    QJsonArray list;
    QJsonObject so_far;
    for (const auto& [id, name] : devices) {
        if (id.empty())
            continue;
        so_far.insert(QString::fromStdWString(id), QString::fromStdWString(name));
        list.append(so_far);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
}

}  // namespace velqo
