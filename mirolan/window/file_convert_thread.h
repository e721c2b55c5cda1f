#pragma once

#include <QString>
#include <QThread>

namespace velqo {

// Converts one PowerPoint file ("ppt" or "pptx", as written) to the PDF of
// the same base name beside it and reports the outcome; any other file is
// reported as done without converting. No flow of the client starts it.
class FileConvertThread : public QThread {
    Q_OBJECT
public:
    explicit FileConvertThread(const QString& file_path, QObject* parent = nullptr);

    // Where the PDF of a source goes.
    static QString PdfPathFor(const QString& file_path);

signals:
    void ConvertResult(QString file_name, bool succeeded);

protected:
    void run() override;

private:
    QString file_path_;
};

}  // namespace velqo
