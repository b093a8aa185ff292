#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

// A scroll box holding a column of labelled fields whose stretched member (usually a notes
// memo) grows to fill whatever height is left.
//
// The fields go into content(), which the box owns and sizes: its width follows the visible
// width (never below what its layout needs), its height is the visible height while the box is
// at least MinVertRange pixels high, and MinVertRange otherwise, so the box scrolls over that
// minimum. The stretched control's height is then set so that it ends StretchBorder pixels
// above the bottom of the content; the box owns that height (it fixes it on the control).
// When the content has a layout, keep the layout's bottom margin no larger than StretchBorder.
//
// MinVertRange 0 or less switches the stretching off: the box is a plain scroll box over a
// content widget of the caller's size.
class TStretchScroll : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int MinVertRange READ minVertRange WRITE setMinVertRange)
    Q_PROPERTY(QWidget* StretchControl READ stretchControl WRITE setStretchControl)
    Q_PROPERTY(int StretchBorder READ stretchBorder WRITE setStretchBorder)

public:
    explicit TStretchScroll(QWidget* parent = nullptr);

    // The widget the fields are placed in (as children, with or without a layout).
    QWidget* content() const { return widget(); }

    // Minimum height of the scrollable content in pixels; 0 or less: no stretching.
    int minVertRange() const { return m_minVertRange; }
    void setMinVertRange(int pixels);

    // The control whose height is adjusted: content() or one of its descendants, or null.
    // Not owned.
    QWidget* stretchControl() const { return m_stretchControl; }
    void setStretchControl(QWidget* control);

    // Pixels kept free below the stretched control.
    int stretchBorder() const { return m_stretchBorder; }
    void setStretchBorder(int pixels);

    // Height of the scrollable content in pixels (the vertical range).
    int verticalRange() const;

    // Fits the content and the stretched control to the box's present size. Runs on every
    // resize; call it after moving fields by hand.
    void restretch();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitContentWidth();
    void stretchTo(int contentBottom);

    int m_minVertRange = 0;
    int m_stretchBorder = 0;
    QPointer<QWidget> m_stretchControl;
    bool m_restretchPending = false;
    // The content and its layout as the last stretch left them; a layout request that finds
    // them so changes nothing.
    QList<int> signature() const;
    QList<int> m_settled;
};
