// Stands for another program using the database: registers as a user of the directory given
// as its argument, says "ready" and holds the registration until its input closes.
#include "db/DatabaseUsers.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    DatabaseUsers user(QString::fromLocal8Bit(argv[1]), QStringLiteral("Brackenfold"));
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::cin.get() != EOF) {
    }
    return 0;
}
