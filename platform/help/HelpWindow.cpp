#include "HelpWindow.h"

#include "core/AppError.h"
#include "ui/ErrorGuard.h"
#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>
#include <QVBoxLayout>

namespace {
const QString StampKey = QStringLiteral("CorvantisHelpFile");
// The size the window opens at where the screen has room, and the narrowest it is made to fit
// beside the window that asked.
constexpr QSize OpeningSize(900, 640);
constexpr int NarrowestBeside = 400;

// Reads the pages, pictures and style sheet out of the help file.
class HelpBrowser : public QTextBrowser
{
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), m_engine(engine) {}

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* m_engine;
};

QString collectionFile()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Corvantis.qhc");
}

// Names the help file's version, so a rebuilt or moved file is registered afresh.
QString stampOf(const QFileInfo& file)
{
    return file.absoluteFilePath() + QLatin1Char('|') + QString::number(file.size()) +
           QLatin1Char('|') + file.lastModified().toString(Qt::ISODateWithMs);
}
} // namespace

HelpWindow::HelpWindow(const QString& helpFile, QWidget* parent) : QMainWindow(parent)
{
    const QFileInfo file(helpFile);
    if (!file.isFile())
        throw AppError(QStringLiteral("The help file \"%1\" could not be found.").arg(helpFile));
    m_namespace = QHelpEngineCore::namespaceName(file.absoluteFilePath());
    if (m_namespace.isEmpty())
        throw AppError(QStringLiteral("The help file \"%1\" could not be read.").arg(helpFile));

    m_engine = new QHelpEngine(collectionFile(), this);
    m_engine->setReadOnly(false); // the collection is ours to make and update
    if (!m_engine->setupData())
        throw AppError(QStringLiteral("The help could not be opened: %1").arg(m_engine->error()));
    const QString stamp = stampOf(file);
    if (m_engine->registeredDocumentations().contains(m_namespace) &&
        m_engine->customValue(StampKey).toString() != stamp)
        m_engine->unregisterDocumentation(m_namespace);
    if (!m_engine->registeredDocumentations().contains(m_namespace)) {
        if (!m_engine->registerDocumentation(file.absoluteFilePath()))
            throw AppError(QStringLiteral("The help file \"%1\" could not be read: %2")
                               .arg(helpFile, m_engine->error()));
        m_engine->setCustomValue(StampKey, stamp);
    }
    buildWindow();
}

// The engine makes its contents and index in threads of its own, which read the engine while
// they run: an engine destroyed under them corrupts the heap. They read the small collection
// and end by themselves, so the wait is short; a window whose threads never started (or have
// ended) does not wait. Polled, because the engine gives no handle to join its threads and a
// thread that finds nothing to show signals nothing.
HelpWindow::~HelpWindow()
{
    const QHelpContentModel* contents = m_engine->contentModel();
    const QHelpIndexModel* index = m_engine->indexModel();
    while (contents->isCreatingContents() || index->isCreatingIndex())
        QThread::msleep(1);
}

void HelpWindow::buildWindow()
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Corvantis Lite Help"));
    resize(OpeningSize);

    m_browser = new HelpBrowser(m_engine, this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));

    QHelpContentWidget* contents = m_engine->contentWidget();
    contents->setObjectName(QStringLiteral("helpContents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(1); });

    auto* indexPage = new QWidget;
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName(QStringLiteral("ebIndexFilter"));
    m_indexFilter->setPlaceholderText(QStringLiteral("Type a word to look for"));
    QHelpIndexWidget* index = m_engine->indexWidget();
    index->setObjectName(QStringLiteral("helpIndex"));
    connect(m_indexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    connect(m_indexFilter, &QLineEdit::returnPressed, index,
            &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link) { showPage(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links) {
                if (!links.isEmpty())
                    showPage(links.first().url);
            });
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(4, 4, 4, 4);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(index);

    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget(), 1);
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
            &HelpWindow::search);
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            &HelpWindow::showPage);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabsHelp"));
    m_tabs->addTab(contents, QStringLiteral("Contents"));
    m_tabs->addTab(indexPage, QStringLiteral("Index"));
    m_tabs->addTab(searchPage, QStringLiteral("Search"));

    // In a narrow window the page keeps most of the room: the tabs scroll, and the search
    // tab's own minimum gives way (the bar between the two still widens them).
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setMinimumWidth(120);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    // Three tenths of the width for the contents, index and search, however wide the window.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 7);
    split->setSizes({OpeningSize.width() * 3 / 10, OpeningSize.width() * 7 / 10});
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    setCentralWidget(central);
}

// The index is built the first time someone searches, in the engine's own thread.
void HelpWindow::search()
{
    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    const QString input = searchEngine->queryWidget()->searchInput();
    if (m_indexed) {
        searchEngine->search(input);
        return;
    }
    m_indexed = true;
    connect(
        searchEngine, &QHelpSearchEngine::indexingFinished, this,
        [searchEngine, input] { searchEngine->search(input); }, Qt::SingleShotConnection);
    searchEngine->reindexDocumentation();
}

QUrl HelpWindow::contentsPage() const
{
    return QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(m_namespace));
}

QUrl HelpWindow::topicFor(int context) const
{
    const QList<QHelpLink> links =
        m_engine->documentsForIdentifier(QStringLiteral("context.%1").arg(context));
    return links.isEmpty() ? contentsPage() : links.first().url;
}

bool HelpWindow::hasPage(const QUrl& url) const
{
    return !m_engine->fileData(url).isEmpty();
}

void HelpWindow::showPage(const QUrl& url)
{
    m_browser->setSource(url);
}

void HelpWindow::showContext(int context)
{
    // The window that asked, before this one takes the focus.
    const QWidget* asker = QApplication::activeModalWidget();
    if (!asker)
        asker = QApplication::activeWindow();
    if (asker == this)
        asker = nullptr;
    const bool place = !isVisible();
    if (place)
        placeBeside(asker);
    showPage(topicFor(context));
    // Help asked for in a modal dialog would be blocked by it: above a dialog the window is
    // modal itself, so it can be read and closed before going back to the dialog.
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        hide(); // modality changes only while hidden
        setWindowModality(wanted);
    }
    // show() leaves a minimised window minimised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // Once shown, the frame the window system draws may be known: placed again with it.
    if (place)
        placeBeside(asker);
    raise();
    activateWindow();
}

void HelpWindow::placeBeside(const QWidget* asker)
{
    resize(OpeningSize);
    if (asker)
        ScreenPlacement::beside(*this, *asker, NarrowestBeside);
    else
        ScreenPlacement::centre(*this);
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}
