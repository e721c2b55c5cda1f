#pragma once

#include <string>

namespace velqo {

// Sets up and releases the calling thread for the office calls; pairs.
bool MsoInitialize();
void MsoUninitialize();

// Convert the source document into a PDF file at pdfPath. Result codes:
// 0 exported, 1 the office did not start, 2 no private workspace could be
// made, 4 the source could not be opened or loaded or something threw, 5 the
// export failed (non-zero exit, time-out, no PDF, output not writable or the
// source itself). Never throws.
int Word2Pdf(const std::wstring& source, const std::wstring& pdfPath);
int Excel2Pdf(const std::wstring& source, const std::wstring& pdfPath);
int Ppt2Pdf(const std::wstring& source, const std::wstring& pdfPath);

}  // namespace velqo
