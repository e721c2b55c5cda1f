#include "slideport/mso2pdf.h"

#include "slideport/mso_log.h"

#include "platform/officeauto/office_apartment.h"
#include "platform/officeauto/office_application.h"

#include <QString>

#include <exception>

namespace velqo {

namespace {

constexpr int kExported = 0;
constexpr int kNotStarted = 1;
constexpr int kNoDocuments = 2;
constexpr int kCaught = 4;
constexpr int kExportFailed = 5;

// One conversion; only the Word converter narrates its steps.
class Conversion {
public:
    explicit Conversion(bool narrated) : narrated_(narrated) {}

    int Run(const std::wstring& source, const std::wstring& pdfPath) const
    {
        Step("Word2Pdf");
        try {
            return Convert(QString::fromStdWString(source), QString::fromStdWString(pdfPath));
        } catch (const std::exception& error) {
            Narrate(error.what());
        } catch (...) {
            Narrate("unknown exception");
        }
        return Fail(kCaught);
    }

private:
    int Convert(const QString& source, const QString& pdfPath) const
    {
        OfficeApplication office;
        if (!office.Start())
            return Fail(kNotStarted);
        if (!office.OpenDocuments())
            return Fail(kNoDocuments);
        if (!office.Open(source)) {
            Narrate("cannot open " + source.toStdString());
            return Fail(kCaught);
        }
        Step("after 3");
        const long status = office.ExportAsPdf(pdfPath);
        Step("before 5");
        const int result = ExportResult(status, source);
        // The PDF is in place by now: a failing clean-up is noted, not fatal.
        if (!office.Close())
            MsoLog(std::string(kMsoStepArrow) + "close failed");
        return result;
    }

    int ExportResult(long status, const QString& source) const
    {
        if (status == 0)
            return kExported;
        // The office found the source unreadable only when it tried to load it.
        if (status == kExportSourceNotLoaded) {
            Narrate("cannot load " + source.toStdString());
            return Fail(kCaught);
        }
        Narrate(std::to_string(status));
        Step("5");
        MsoLogLastError();
        return kExportFailed;
    }

    int Fail(int code) const
    {
        MsoLogLastError();
        Step(std::to_string(code));
        return code;
    }

    void Step(const std::string& text) const { Narrate(kMsoStepArrow + text); }

    void Narrate(const std::string& text) const
    {
        if (narrated_)
            MsoLog(text);
    }

    bool narrated_;
};

}  // namespace

bool MsoInitialize()
{
    return OfficeApartmentEnter();
}

void MsoUninitialize()
{
    OfficeApartmentLeave();
}

int Word2Pdf(const std::wstring& source, const std::wstring& pdfPath)
{
    return Conversion(true).Run(source, pdfPath);
}

int Excel2Pdf(const std::wstring& source, const std::wstring& pdfPath)
{
    return Conversion(false).Run(source, pdfPath);
}

int Ppt2Pdf(const std::wstring& source, const std::wstring& pdfPath)
{
    return Conversion(false).Run(source, pdfPath);
}

}  // namespace velqo
