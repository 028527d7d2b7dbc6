// The main of the widget tests: GoogleTest inside the programs' application.

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // CTest lists the cases by running the program without the test's
    // environment, so offscreen is the default here too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
