#include "TestMain.h"
class tst_InventoryDatabase : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_InventoryDatabase)
#include "tst_InventoryDatabase.moc"
