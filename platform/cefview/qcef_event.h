#pragma once

#include <QString>
#include <QVariantMap>

namespace velqo {

// A named event the program sends to a page, with its properties as data.
class QCefEvent {
public:
    QCefEvent() = default;
    explicit QCefEvent(const QString& name);

    const QString& eventName() const { return name_; }
    void setEventName(const QString& name) { name_ = name; }

    void setStringProperty(const QString& key, const QString& value);
    void setIntProperty(const QString& key, int value);
    void setBoolProperty(const QString& key, bool value);

    const QVariantMap& properties() const { return properties_; }

private:
    QString name_;
    QVariantMap properties_;
};

}  // namespace velqo
