/*
 * Checks that declared Qt properties are written to JSON and read back by name.
 */
#include "libbedrock/api/qt_serializable.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace velqo {
namespace {

class Sample : public QtSerializable {
    Q_OBJECT
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString name MEMBER name)
public:
    int count = 0;
    QString name;
};

TEST(QtSerializableTest, PropertiesRoundTripWithoutObjectName)
{
    Sample source;
    // Every QObject has an objectName property; it must stay out of the output.
    source.setObjectName("hidden");
    source.count = 3;
    source.name = QStringLiteral("名字");
    EXPECT_EQ(source.Serialize(), QByteArray(R"({"count":3,"name":"名字"})"));

    Sample target;
    target.Deserialize(R"({"count":7,"name":"n","unknown":1,"objectName":"x"})");
    EXPECT_EQ(target.count, 7);
    EXPECT_EQ(target.name, "n");
    // QObject::setProperty would create a dynamic property for an undeclared name, so this proves
    // that unknown keys are skipped.
    EXPECT_FALSE(target.property("unknown").isValid());

    target.Deserialize("not json");
    EXPECT_EQ(target.count, 7);
}

}  // namespace
}  // namespace velqo

#include "qt_serializable_test.moc"
