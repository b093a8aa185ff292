#pragma once

#include <QWidget>

// The product artwork (462 x 186 pixels) with a thin frame drawn over it: the face of the
// splash screen and the About box.
class ArtworkPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ArtworkPanel(QWidget* parent = nullptr);

    static constexpr int ArtworkWidth = 462;
    static constexpr int ArtworkHeight = 186;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_artwork;
};

// The two-line version text: the product title, a line break (CR LF), then the edition word,
// " Version " and the version number ("Corvantis\r\nLite Version 1.0").
QString VersionText(const QString& productTitle);

// Gives a label or button drawn on the artwork's dark bottom band a light text colour.
void UseBandColours(QWidget* widget);

// Makes a window borderless, stay-on-top, of the artwork's size, centred on its screen, and
// fills it with an ArtworkPanel carrying the bold version label "labVersion". Returns the panel.
ArtworkPanel* SetUpArtworkWindow(QWidget* window, const QString& productTitle);
