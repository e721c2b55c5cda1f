/*
 * Checks that GetScreenSize gives the primary screen as width*height in physical pixels.
 */
#include "libbedrock/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(ScreenSize, PrimaryScreenInPixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Qt's geometry is in device-independent units: 1280 by 720 at ratio 1.5 becomes 1920*1080.
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    ASSERT_GT(size.width(), 0);
    EXPECT_EQ(GetScreenSize(), std::to_string(size.width()) + "*" + std::to_string(size.height()));
}

}  // namespace
}  // namespace velqo
