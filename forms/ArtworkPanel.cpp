/*
 * Draws the artwork pixmap in a fixed-size panel, and turns a window into a frameless, centred box
 * that shows the panel under a version label.
 */
#include "ArtworkPanel.h"

#include "VX3_ApplicationConstants.h"
#include "VX3_Constants.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

ArtworkPanel::ArtworkPanel(QWidget* parent)
    : QWidget(parent), m_artwork(QStringLiteral(":/artwork.png"))
{
    setFixedSize(ArtworkWidth, ArtworkHeight);
}

void ArtworkPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // drawPixmap with a rectangle scales the pixmap to the panel's size.
    painter.drawPixmap(rect(), m_artwork);
    painter.setPen(QPen(QColor(40, 52, 70), 1));
    // The rectangle is shrunk by one so the 1-pixel pen stays inside the widget: on 462 x 186 the
    // frame runs from (0,0) to (461,185).
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QString VersionText(const QString& productTitle)
{
    return productTitle + QStringLiteral("\r\n") + EditionName() + QStringLiteral(" Version ") +
           VX3::VersionNumber;
}

void UseBandColours(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    widget->setPalette(palette);
}

ArtworkPanel* SetUpArtworkWindow(QWidget* window, const QString& productTitle)
{
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(QStringLiteral("About"));
    window->setFixedSize(ArtworkPanel::ArtworkWidth, ArtworkPanel::ArtworkHeight);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new ArtworkPanel(window);
    layout->addWidget(panel);

    auto* version = new QLabel(panel);
    version->setObjectName(QStringLiteral("labVersion"));
    // Plain text keeps a title with markup characters from being read as rich text.
    version->setTextFormat(Qt::PlainText);
    version->setAlignment(Qt::AlignCenter);
    QFont bold = version->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    version->setFont(bold);
    version->setText(VersionText(productTitle));
    // The label is a child of the panel placed by hand, 48 pixels down, full width and 64 high, so
    // no layout moves it.
    version->setGeometry(0, 48, ArtworkPanel::ArtworkWidth, 64);

    // The window is centred on the screen's available area; this step is skipped when the window
    // has no screen.
    if (const QScreen* screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return panel;
}
