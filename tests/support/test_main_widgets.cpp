/*
 * Runs the widget tests without a display, setting the environment before QApplication reads it.
 */
#include <gtest/gtest.h>

#include <QApplication>

void SetUpTestEnvironment();

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetUpTestEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
