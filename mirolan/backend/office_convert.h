#pragma once

// Turns a Word, Excel or PowerPoint document into a PDF before it is
// uploaded as courseware. The type comes from the file name's suffix; the
// conversion runs on a copy without spaces in its name when the name has
// any, and writes "<name>.pdf" into the program's temporary folder.

#include "slideport/office_detection.h"

#include <QString>

#include <functional>
#include <string>

namespace velqo {

// The kind of a file by its suffix; the download list draws its icons by it.
enum FileType : int {
    kFileUnknown = 0,
    kFilePpt = 1,
    kFileDoc = 2,
    kFilePdf = 3,
    kFileXls = 4,
    kFilePicture = 5,
    kFilePptx = 6,
    kFileDocx = 7,
    kFileXlsx = 8,
};

// The outcome of one conversion; FileConvert::LogResult writes its text.
enum FileConvertResult : int {
    kConvertOk = 0,
    kConvertNoOffice = 1,
    kConvertStartOfficeFailed = 2,
    kConvertOpenFileFailed = 3,
    kConvertError = 4,
    kConvertFailed = 5,
    kConvertOfficeNotDefault = 6,
    kConvertTypeNotSupported = 7,
    kConvertAlreadyPdf = 8,
    kConvertUserCanceled = 9,
};

// A converter of the conversion library: (source, PDF path) → its code.
using OfficeConverter = std::function<int(const std::wstring& source, const std::wstring& pdfPath)>;

// The converter of a file type (Ppt2Pdf, Word2Pdf, Excel2Pdf); empty for
// the types that have none.
OfficeConverter GetConverterForFileType(int type);
// The Office application that opens a file type; Word for the others.
OfficeComponent GetOfficeComponentForFileType(int type);
// Whether Office opens files of the suffix by default: always, here.
bool IsOfficeDefaultProgram(OfficeComponent component, const std::wstring& suffix);

class IFileConvert {
public:
    virtual ~IFileConvert() = default;
    // True only when a PDF was made; pdfPath then holds its path.
    virtual bool Convert(std::wstring& pdfPath) = 0;
    virtual void SetFile(const std::wstring& file) = 0;
};

class FileConvert : public IFileConvert {
public:
    explicit FileConvert(const std::wstring& file = std::wstring());
    // Removes the working copy (never the input, never the PDF).
    ~FileConvert() override;
    FileConvert(const FileConvert&) = delete;
    FileConvert& operator=(const FileConvert&) = delete;

    // For a PDF input, pdfPath receives the input path and the result is
    // still false (nothing was converted).
    bool Convert(std::wstring& pdfPath) override;
    void SetFile(const std::wstring& file) override;

    static FileType GetFileType(const QString& suffix);
    // One INFO line with the result's text (empty outside 0 to 9).
    static void LogResult(int code);
    // The text of a result; empty outside 0 to 9.
    static const char* ResultText(int code);

    std::wstring WorkingPath() const { return working_path_; }
    std::wstring OutputPath() const { return output_path_; }

protected:
    // The converter for a type; tests put stand-ins here.
    virtual OfficeConverter ConverterFor(int type) const;

private:
    int Run();
    void PrepareFiles();
    int RunConverter(int type);
    void RemoveWorkingCopy();

    std::wstring file_;
    std::wstring working_path_;
    std::wstring output_path_;
};

// A new FileConvert with no input yet; the caller owns it.
IFileConvert* CreateFileConvert();

}  // namespace velqo
