#pragma once

#include "slideport/office_convert.h"

namespace velqo {

// The converters of mso2pdf.h, each run inside its own thread set-up.
class OfficeToPdfWindowsImpl : public OfficeConvert {
public:
    bool WordToPdf(const std::wstring& source, const std::wstring& pdfPath) override;
    bool ExcelToPdf(const std::wstring& source, const std::wstring& pdfPath) override;
    bool PowerPointToPdf(const std::wstring& source, const std::wstring& pdfPath) override;
};

}  // namespace velqo
