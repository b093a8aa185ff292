#pragma once

#include <QMainWindow>
#include <QString>
#include <QUrl>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QTextBrowser;

// The help window, "Corvantis Lite Help": the compiled help pages (a Qt help file, .qch) with
// their contents, index and full-text search on the left and the page on the right. Topics are
// found by context number: a page carries the identifier "context.<number>" in the help file.
//
// The pages are read from the help file in the program folder; the collection that registers
// it and the search index are kept per user under the cache folder, and are made again when
// the help file changes.
//
// A top-level window of its own (screen readers see a window with that title), owned by no
// other window; the program's main window closes it as it closes.
class HelpWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Opens the help file. Throws AppError naming the file when it is missing or cannot be
    // read as help.
    explicit HelpWindow(const QString& helpFile, QWidget* parent = nullptr);
    // Waits for the engine's threads that make the contents and the index, when they run.
    ~HelpWindow() override;

    // The page of a context number; the contents page when no page has that number.
    QUrl topicFor(int context) const;
    // The contents page: the first entry of the table of contents.
    QUrl contentsPage() const;
    // Shows the window at the topic of the context number, raised above the others and
    // restored when minimised. A window not showing yet is placed on the screen beside the
    // window that asked (the active one), not over it, where the screen has room.
    void showContext(int context);
    // The page showing.
    QUrl currentPage() const;
    // Whether the help file holds a page at url.
    bool hasPage(const QUrl& url) const;

    QHelpEngine* engine() const { return m_engine; }

private:
    void buildWindow();
    void placeBeside(const QWidget* asker);
    void showPage(const QUrl& url);
    void search();

    QHelpEngine* m_engine = nullptr;
    QTextBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QString m_namespace;
    bool m_indexed = false;
};
