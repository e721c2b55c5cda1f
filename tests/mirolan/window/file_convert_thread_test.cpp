// The PowerPoint-to-PDF thread declared with the courseware page.
#include "mirolan/window/file_convert_thread.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

QString Touch(const QString& name)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a presentation");
    return path;
}

TEST(FileConvertThread, ConvertsOnlyPowerPointNames)
{
    EXPECT_EQ(FileConvertThread::PdfPathFor("/a/b/Deck 1.final.pptx"), "/a/b/Deck 1.final.pdf");
    struct Case {
        QString path;
        bool succeeded;
    };
    // Other files are reported done and left alone; the suffix is matched
    // as written. A PowerPoint name that cannot be converted fails.
    const Case cases[] = {
        {Touch("notes.txt"), true},
        {Touch("Deck.PPTX"), true},
        {Touch("sheet.xlsx"), true},
        {QDir::tempPath() + "/gone.pptx", false},
        {QDir::tempPath() + "/gone.ppt", false},
    };
    for (const Case& c : cases) {
        FileConvertThread thread(c.path);
        QSignalSpy result(&thread, &FileConvertThread::ConvertResult);
        thread.start();
        ASSERT_TRUE(thread.wait(60000));
        ASSERT_EQ(result.count(), 1) << c.path.toStdString();
        EXPECT_EQ(result.first().at(0).toString(), c.path);
        EXPECT_EQ(result.first().at(1).toBool(), c.succeeded) << c.path.toStdString();
        EXPECT_FALSE(QFile::exists(FileConvertThread::PdfPathFor(c.path))) << c.path.toStdString();
    }
}

}  // namespace
}  // namespace velqo
