#pragma once

#include <QWidget>

// The splash screen shown while a program loads: the artwork, the version text and
// "Loading...". Borderless and stay-on-top; it offers no control that closes it. Closing it
// frees it; the start-up sequence frees it explicitly instead.
class TfrmSplash : public QWidget
{
    Q_OBJECT

public:
    // productTitle: the first line of the version text ("Corvantis" for Quillmoor).
    explicit TfrmSplash(const QString& productTitle, QWidget* parent = nullptr);
};
