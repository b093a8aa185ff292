#include "TestMain.h"
class tst_DatabaseConnection : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_DatabaseConnection)
#include "tst_DatabaseConnection.moc"
