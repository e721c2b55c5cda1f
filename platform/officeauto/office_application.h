#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace velqo {

// Export outcomes: 0 exported, a positive value is the office's own exit
// code, the negative ones name what went wrong around it.
constexpr long kExportNoDocument = -1;
constexpr long kExportNotStarted = -2;
constexpr long kExportTimedOut = -3;
constexpr long kExportCrashed = -4;
constexpr long kExportNoOutput = -5;
constexpr long kExportOutputUnwritable = -6;
// The PDF path names the source itself; writing there would destroy it.
constexpr long kExportOutputIsSource = -7;
// The office ran but could not load the source (a damaged document).
constexpr long kExportSourceNotLoaded = -8;

// The Office application as the converters drive it: start, the document
// collection, open, export as PDF, close, quit. LibreOffice does all the
// work in one headless run at the export; the other calls prepare and check
// what that run needs, so each failure still shows at its own step.
class OfficeApplication {
public:
    OfficeApplication();
    ~OfficeApplication();
    OfficeApplication(const OfficeApplication&) = delete;
    OfficeApplication& operator=(const OfficeApplication&) = delete;

    // Needs the thread's apartment and the office program on the system.
    bool Start();
    // The private profile and a private output folder for this conversion.
    bool OpenDocuments();
    // The source must be a readable file; it is kept as an absolute path,
    // so a name beginning with "-" is never read as an option.
    bool Open(const QString& source);
    // Removes an old file at pdfPath first, so a failed run leaves nothing
    // there that could pass for the result; refuses a pdfPath that is the
    // source.
    long ExportAsPdf(const QString& pdfPath);
    // Discards the private output folder; false when it cannot be removed.
    bool Close();
    // Every run has ended by itself; this only lets go of the workspace.
    void Quit();

    // The office's version number, "7.4.7.2"; empty when it cannot be read.
    QString Version();
    // What the last run printed, for the log.
    QByteArray LastOutput() const { return last_output_; }

private:
    long Convert(const QString& pdfPath);

    QString program_;
    QString profile_url_;
    std::unique_ptr<QTemporaryDir> output_folder_;
    QString source_;
    QByteArray last_output_;
};

// The version number in the office's "--version" line: the first word that
// begins with a digit ("LibreOffice 7.4.7.2 40(Build:2)" gives "7.4.7.2").
QString ParseOfficeVersion(const QString& versionLine);

}  // namespace velqo
