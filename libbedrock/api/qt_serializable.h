#pragma once

#include <QByteArray>
#include <QObject>

namespace velqo {

// Base of QObject records: the properties of the derived class are what it
// writes and reads as a JSON object ("objectName" excluded).
class QtSerializable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QByteArray Serialize() const;
    // Sets every property named by a key of the JSON object; unparsable text
    // sets nothing.
    virtual void Deserialize(const QByteArray& json);
};

}  // namespace velqo
