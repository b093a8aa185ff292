#include "TestMain.h"
class tst_SuggestBox : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_SuggestBox)
#include "tst_SuggestBox.moc"
