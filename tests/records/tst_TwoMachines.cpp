// Two machines on one inventory: programs with settings folders of their own, working through
// the record store and the record libraries at the same time. On a server they connect to it
// over TCP as two machines would; on SQLite they share the one file.
#include "InventoryDatabase.h"
#include "InventoryObjects.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

// One machine: a settings folder of its own, the programs it starts use it.
class Machine
{
public:
    // Starts the worker with these arguments after the database directory and waits until it
    // is ready for "go"; null when it is not.
    std::unique_ptr<QProcess> start(const QString& directory, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settings.path());
        return startReadyProcess(QStringLiteral(RECORD_WORKER), QStringList{directory} + arguments,
                                 environment);
    }

private:
    QTemporaryDir m_settings;
};

using Processes = std::vector<std::unique_ptr<QProcess>>;

// Says "go" to every process at once, then waits for each; their outputs, in order.
QStringList runTogether(const Processes& processes, int timeoutMs)
{
    for (const auto& process : processes)
        process->write("go\n");
    for (const auto& process : processes) {
        if (!process->waitForBytesWritten(10000))
            return {};
    }
    QStringList outputs;
    for (const auto& process : processes) {
        if (!process->waitForFinished(timeoutMs)) {
            qWarning() << "A worker did not finish";
            return {};
        }
        const QByteArray errors = process->readAllStandardError();
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
            qWarning().noquote() << "A worker failed:" << QString::fromUtf8(errors);
            return {};
        }
        outputs << QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    }
    return outputs;
}

} // namespace

class tst_TwoMachines : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseConnection> m_db;
    Machine m_first;
    Machine m_second;

    QString directory() const { return m_dir->path(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TestDatabaseServer::prepareDirectory(m_dir->path());
        m_db = InventoryDatabase::create(m_dir->path());
    }

    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    // Two programs on each machine add to one licence count, each edit a read and a write:
    // every edit waits its turn, so none is lost.
    void concurrentLicenceEditsLoseNone()
    {
        const int perProgram = 1000;
        m_db->execute(QStringLiteral("INSERT INTO \"SoftwareProducts\" (\"ProductName\") "
                                     "VALUES ('Office')"),
                      {}, QStringLiteral("test"));
        const qint64 product = m_db->lastInsertId();
        m_db->execute(QStringLiteral("INSERT INTO \"SoftwareMedia\" (\"ProductID\", \"Media\", "
                                     "\"Licenses\") VALUES (?, 'DVD', 0)"),
                      {product}, QStringLiteral("test"));
        const QString medium = QString::number(m_db->lastInsertId());
        const QStringList edits = {QStringLiteral("licences"), medium, QString::number(perProgram)};

        Processes workers;
        for (Machine* machine : {&m_first, &m_first, &m_second, &m_second}) {
            workers.push_back(machine->start(directory(), edits));
            QVERIFY(workers.back());
        }
        const QStringList lastWritten = runTogether(workers, 600000);
        QCOMPARE(lastWritten.size(), qsizetype(workers.size()));
        QCOMPARE(m_db->selectValue(QStringLiteral("SELECT \"Licenses\" FROM \"SoftwareMedia\""), {},
                                   QStringLiteral("test"))
                     .toInt(),
                 4 * perProgram);
        QVERIFY2(lastWritten.contains(QString::number(4 * perProgram)),
                 qPrintable(lastWritten.join(u' ')));
    }

    // New machine on both machines at once: both are stored, each under a key of its own.
    void newMachineFromBothAtOnce()
    {
        Processes workers;
        workers.push_back(
            m_first.start(directory(), {QStringLiteral("new-machine"), QStringLiteral("First")}));
        workers.push_back(
            m_second.start(directory(), {QStringLiteral("new-machine"), QStringLiteral("Second")}));
        QVERIFY(workers.at(0) && workers.at(1));
        const QStringList keys = runTogether(workers, 60000);
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.at(0).toInt() > 0 && keys.at(1).toInt() > 0);
        QVERIFY(keys.at(0) != keys.at(1));
        const QString nameOf =
            QStringLiteral("SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" = ?");
        QCOMPARE(m_db->selectValue(nameOf, {keys.at(0).toInt()}, QStringLiteral("test")).toString(),
                 QStringLiteral("First"));
        QCOMPARE(m_db->selectValue(nameOf, {keys.at(1).toInt()}, QStringLiteral("test")).toString(),
                 QStringLiteral("Second"));
        QCOMPARE(m_db->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\""), {},
                                   QStringLiteral("test"))
                     .toInt(),
                 2);
    }
};

CORVANTIS_TEST_MAIN(tst_TwoMachines)
#include "tst_TwoMachines.moc"
