#pragma once

#include <QString>
#include <QStringList>

namespace velqo {

// The seeded courseware's files, drawn here rather than copied from
// anywhere: numbered page pictures and a PDF of the same pages. Needs a
// QGuiApplication (text is drawn).
class PageArtwork {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Writes page number (1-based) of count as a PNG file.
    static bool DrawPage(int number, int count, const QString& path);
    // Writes the given page pictures as the pages of one PDF file.
    static bool WritePdf(const QStringList& page_files, const QString& path);
};

}  // namespace velqo
