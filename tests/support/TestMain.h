#pragma once

#include "TestEnvironment.h"
#include "ui/Application.h"

#include <QTest>

// main() of a test suite: the test environment first, then the application, then the tests.
#define CORVANTIS_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestEnvironment environment;                                                               \
        Application app(argc, argv);                                                               \
        environment.install();                                                                     \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
