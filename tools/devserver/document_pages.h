#pragma once

#include "tools/devserver/server_context.h"

#include <vector>

namespace velqo {

// The page pictures of an uploaded courseware, as the backend's conversion
// makes them: a picture is its own page; an Office document becomes a PDF
// first (headless LibreOffice); a PDF gives one PNG a page (poppler's
// pdftoppm), kept in "pages/" beside the courseware's file. A document
// that cannot be converted has no pages (and is listed with a page count
// of 0, as the backend lists a failed conversion).
class DocumentPages {
public:
    // Pages beyond this are not made.
    static constexpr int kMaxPages = 300;
    static constexpr int kLongestSide = 1280;

    static std::vector<PageRow> Make(const ServerContext& context, const CoursewareRow& courseware);
};

}  // namespace velqo
