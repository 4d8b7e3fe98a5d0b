// A gtest main with the application set up as the program sets it up.

#include "forms/application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    orvane::forms::setUpApplication(app);
    return RUN_ALL_TESTS();
}
