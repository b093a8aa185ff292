#include "TestMain.h"
class tst_FormStorage : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_FormStorage)
#include "tst_FormStorage.moc"
