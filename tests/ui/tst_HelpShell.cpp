#include "TestMain.h"
class tst_HelpShell : public QObject
{
    Q_OBJECT
};
CORVANTIS_TEST_MAIN(tst_HelpShell)
#include "tst_HelpShell.moc"
