#include "MainWindowFixture.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "data/TableDataset.h"

#include <QDir>
#include <QProcess>
#include <QSettings>

// Two Quillmoors on one database, each a process with settings of its own (two machines sharing
// the database directory; on a server, two clients over TCP): what one deletes goes from the
// other's list at its next refresh tick.
class tst_TwoPrograms : public QObject
{
    Q_OBJECT

private:
    // Runs the other Quillmoor, which deletes the machine `name`; its error output when it
    // fails, empty when it deleted the machine.
    static QString deleteInOtherProgram(const QString& directory, const QString& name)
    {
        QTemporaryDir config;
        {
            // The settings of the other machine: the same database directory, nothing else.
            QSettings settings(config.filePath(QStringLiteral("Vantrel/Corvantis Lite.ini")),
                               QSettings::IniFormat);
            settings.setValue(QStringLiteral("Network Directory"), directory);
        }
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral(DELETE_MACHINE_HELPER), {name});
        if (!other.waitForFinished(60000))
            return QStringLiteral("the other program did not end");
        const QString said = QString::fromLocal8Bit(other.readAllStandardOutput()).trimmed();
        if (other.exitCode() != 0 || said != QLatin1String("deleted"))
            return QStringLiteral("the other program ended with %1: %2")
                .arg(other.exitCode())
                .arg(QString::fromLocal8Bit(other.readAllStandardError()));
        return QString();
    }

private Q_SLOTS:
    void init() { ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR)); }

    void deletedByTheOtherIsGoneAtTheNextTick()
    {
        MainWindowFixture fx;
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
            fx.insert(QStringLiteral("Computers"), {{QStringLiteral("Name"), name}});
        fx.open();
        TableDataset& machines = *fx.module->tblComputers;
        QVERIFY(machines.locate(QStringLiteral("Name"), QStringLiteral("Bravo")));

        const QString failure = deleteInOtherProgram(fx.dir.path(), QStringLiteral("Bravo"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Until the tick the list shows what it read.
        QCOMPARE(columnValues(machines, QStringLiteral("Name")),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                              QStringLiteral("Charlie")}));
        // The other program's change notice may still be on its way when it has ended.
        QTRY_COMPARE_WITH_TIMEOUT((fx.module->RefreshTimerTimer(),
                                   columnValues(machines, QStringLiteral("Name"))),
                                  (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")}),
                                  10000);
        QVERIFY(TestEnvironment::messages().texts().isEmpty());
    }
};

CORVANTIS_TEST_MAIN(tst_TwoPrograms)
#include "tst_TwoPrograms.moc"
