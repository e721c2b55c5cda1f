// Draws the pictures of the 5, 10 and 15 minute choices into
// <skins>/default/delayed/: a rounded pill per choice in its normal, hovered
// and checked state.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Colours of one button state; the state text also ends the file name.
struct Look {
    const char* state;
    QColor fill;
    QColor border;
    QColor text;
};

// Returns whether the file was written. With folder "out", 5 minutes and the state "hover", the
// file is out/5_hover.png.
bool DrawChoice(const QString& folder, int minutes, const Look& look)
{
    QImage image(87, 19, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(look.fill);
    // The half pixel inset centres the 1 pixel pen inside the image: the outline covers 0 to 87
    // across and 0 to 19 down, so nothing is cut off. A radius of 9 is half the height of 18 and
    // makes the ends round.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 86, 18), 9, 9);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(look.text);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1分钟").arg(minutes));
    painter.end();
    return image.save(QStringLiteral("%1/%2_%3.png").arg(folder).arg(minutes).arg(look.state));
}

}  // namespace

int main(int argc, char** argv)
{
    // Text drawing needs the font system, which exists only once the application object does.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <skins folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/default/delayed");
    // mkpath creates missing parent folders too and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const Look looks[] = {
        {"normal", QColor("#ffffff"), QColor("#c8c8c8"), QColor("#666666")},
        {"hover", QColor("#eef3fb"), QColor("#7e9dd3"), QColor("#5e85c8")},
        {"check", QColor("#5e85c8"), QColor("#5e85c8"), QColor("#ffffff")},
    };
    // Three choices in three states give nine files. The first failure stops the run and leaves
    // the files written before it.
    for (int minutes : {5, 10, 15})
        for (const Look& look : looks)
            if (!DrawChoice(folder, minutes, look)) {
                std::fprintf(stderr, "cannot write the %d minute picture\n", minutes);
                return 1;
            }
    return 0;
}
