#include "slideport/office_to_pdf_windows_impl.h"

#include "slideport/mso2pdf.h"
#include "slideport/mso_log.h"

#include "platform/officeauto/office_apartment.h"

namespace velqo {

bool OfficeToPdfWindowsImpl::WordToPdf(const std::wstring& source, const std::wstring& pdfPath)
{
    ScopedOfficeApartment apartment;
    return Word2Pdf(source, pdfPath) == 0;
}

bool OfficeToPdfWindowsImpl::ExcelToPdf(const std::wstring& source, const std::wstring& pdfPath)
{
    ScopedOfficeApartment apartment;
    return Excel2Pdf(source, pdfPath) == 0;
}

bool OfficeToPdfWindowsImpl::PowerPointToPdf(const std::wstring& source, const std::wstring& pdfPath)
{
    ScopedOfficeApartment apartment;
    const int result = Ppt2Pdf(source, pdfPath);
    MsoLog("retval: " + std::to_string(result));
    return result == 0;
}

}  // namespace velqo
