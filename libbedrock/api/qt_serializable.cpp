/*
 * Maps a QObject's declared properties to a JSON object and back through Qt's meta-object system,
 * so a derived class needs only its property declarations.
 */
#include "libbedrock/api/qt_serializable.h"

#include <QJsonDocument>
#include <QMetaProperty>
#include <QVariantMap>

namespace velqo {

QByteArray QtSerializable::Serialize() const
{
    QVariantMap properties;
    const QMetaObject* meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // QObject declares this property itself, so every derived class lists it.
        if (qstrcmp(property.name(), "objectName") == 0)
            continue;
        properties.insert(QString::fromLatin1(property.name()), property.read(this));
    }
    return QJsonDocument::fromVariant(properties).toJson(QJsonDocument::Compact);
}

void QtSerializable::Deserialize(const QByteArray& json)
{
    const QVariantMap values = QJsonDocument::fromJson(json).toVariant().toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        // setProperty would create a dynamic property for an undeclared name, so unknown keys are
        // dropped here.
        if (metaObject()->indexOfProperty(name.constData()) >= 0)
            setProperty(name.constData(), it.value());
    }
}

}  // namespace velqo
