#include "TestMain.h"
class tst_DialogKeys : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_DialogKeys)
#include "tst_DialogKeys.moc"
