#include "TestMain.h"
class tst_LookupBox : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_LookupBox)
#include "tst_LookupBox.moc"
