#pragma once

#include <QLabel>

class QMainWindow;

// The status bar's note of the database a program works on: "Database: inv on db.example.org:5432"
// or the database file's path. Kept at the right of the status bar, clear of the text the program
// shows there; a text wider than its room loses its middle (the ends name the server or file
// best), and the tooltip holds it whole.
class DatabaseLabel : public QLabel
{
public:
    // Adds the note to the window's status bar (made if the window has none) and returns it;
    // the status bar owns it. The note is named "StatusBarDatabase".
    static DatabaseLabel* add(QMainWindow& window, const QString& description);

    explicit DatabaseLabel(QWidget* parent = nullptr);

    void setDescription(const QString& description);
    // The whole text, as the tooltip holds it.
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};
