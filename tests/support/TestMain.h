#pragma once

#include "TestDatabaseServer.h"
#include "TestEnvironment.h"
#include "ui/Application.h"

#include <QTest>

// main() of a test suite: the test environment first, then the application, then the tests;
// last the server databases the tests made, if any, are dropped.
#define CORVANTIS_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestEnvironment environment;                                                               \
        Application app(argc, argv);                                                               \
        environment.install();                                                                     \
        TestClass tc;                                                                              \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        TestDatabaseServer::dropServerDatabases();                                                 \
        return failed;                                                                             \
    }
