#pragma once

// The main window over a database of the suite's own, with its three tab panes created, and
// small helpers to drive them.

#include "Data.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "Main.h"
#include "TestMain.h"
#include "data/Dataset.h"
#include "ui/LookupBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QTabWidget>

class PanesFixture
{
public:
    PanesFixture() : data(std::make_unique<TestDatabase>()) {}

    // Opens the module and the window on page and shows the tab sheet named tab, which
    // creates its pane.
    void open(TfrmMain::Page page, const char* tab)
    {
        module = std::make_unique<TmodMain>();
        module->modMainCreate();
        module->RefreshTimer->stop();
        window = std::make_unique<TfrmMain>(module.get());
        window->resize(900, 700);
        window->dxSideBar1ItemClick(page);
        QTabWidget* tabs =
            page == TfrmMain::Software ? window->softwareDetails() : window->computerDetails();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() == QLatin1String(tab))
                tabs->setCurrentIndex(i);
        }
    }

    void close()
    {
        window.reset();
        module.reset();
        data.reset();
    }

    // Picks the row showing text in the named lookup box, as the user would.
    static void choose(QWidget* dialog, const QString& box, const QString& text)
    {
        auto* lookup = dialog->findChild<LookupBox*>(box);
        QVERIFY2(lookup, qPrintable(box));
        lookup->setCurrentIndex(lookup->findText(text));
        Q_EMIT lookup->activated(lookup->currentIndex());
    }

    int insert(const QString& table, const QVariantMap& values)
    {
        return insertRow(data->db(), table, values);
    }

    std::unique_ptr<TestDatabase> data;
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;
};
