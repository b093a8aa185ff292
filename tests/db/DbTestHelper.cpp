// A second program for the database tests: it writes to a database or registers as a user of
// it while the test process watches. Commands (each waits for a line on stdin before it acts,
// after printing "ready"):
//   write <directory> <tag> <count>  inserts <count> machines named "<tag>-<n>", one transaction
//                                    each, and adds 1 to the counter kept in vendor 1's "Phone"
//   hold <directory>                 stays registered as a user until killed or stdin closes
// and, at once, without waiting:
//   open <directory>                 opens the database as a program does and prints
//                                    "read-only" or "writable", its notice and the number of
//                                    vendors, one a line; a refusal goes to stderr (exit 1)
#include "InventoryDatabase.h"
#include "core/AppError.h"
#include "db/DatabaseUsers.h"
#include "db/WriteTransaction.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void waitForGo()
{
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

void write(const QString& directory, const QString& tag, int count)
{
    auto db = InventoryDatabase::open(directory);
    QSqlQuery insert = db->prepare(
        QStringLiteral("INSERT INTO \"Computers\" (\"Name\", \"VendorID\") VALUES (?, -1)"),
        QStringLiteral("Adding a machine"));
    waitForGo();
    for (int i = 0; i < count; ++i) {
        // Read first, write after: the pattern a deferred transaction would lose to the other
        // program ("database is locked") instead of waiting for it.
        WriteTransaction transaction(*db);
        const int counter =
            db->selectValue(QStringLiteral("SELECT \"Phone\" FROM \"Vendors\" WHERE \"ID\" = 1"),
                            {}, QStringLiteral("Reading the counter"))
                .toInt();
        QThread::usleep(200); // work between read and write widens the window for the other
        db->execute(QStringLiteral("UPDATE \"Vendors\" SET \"Phone\" = ? WHERE \"ID\" = 1"),
                    {QString::number(counter + 1)}, QStringLiteral("Counting"));
        db->run(insert, {QStringLiteral("%1-%2").arg(tag).arg(i)}, QStringLiteral("Adding"));
        transaction.commit();
    }
}

void open(const QString& directory)
{
    auto db = InventoryDatabase::open(directory);
    std::cout << (db->isReadOnly() ? "read-only" : "writable") << '\n'
              << db->notice().toStdString() << '\n'
              << db->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\""), {},
                                 QStringLiteral("Counting the vendors"))
                     .toInt()
              << std::endl;
}

void hold(const QString& directory)
{
    DatabaseUsers registration(directory, QStringLiteral("DbTestHelper"));
    waitForGo();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 5 && args.at(1) == QLatin1String("write"))
            write(args.at(2), args.at(3), args.at(4).toInt());
        else if (args.size() == 3 && args.at(1) == QLatin1String("hold"))
            hold(args.at(2));
        else if (args.size() == 3 && args.at(1) == QLatin1String("open"))
            open(args.at(2));
        else
            return 2;
    } catch (const AppError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
