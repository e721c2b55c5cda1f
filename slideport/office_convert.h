#pragma once

#include <string>

namespace velqo {

// A converter of Office documents to PDF; true when the PDF was written.
class OfficeConvert {
public:
    OfficeConvert() = default;
    OfficeConvert(const OfficeConvert&) = default;
    OfficeConvert& operator=(const OfficeConvert&) = default;
    virtual ~OfficeConvert();

    virtual bool WordToPdf(const std::wstring& source, const std::wstring& pdfPath) = 0;
    virtual bool ExcelToPdf(const std::wstring& source, const std::wstring& pdfPath) = 0;
    virtual bool PowerPointToPdf(const std::wstring& source, const std::wstring& pdfPath) = 0;
};

}  // namespace velqo
