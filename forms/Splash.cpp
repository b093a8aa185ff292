/*
 * Builds the splash window on the shared artwork panel and adds a bold "Loading..." label.
 */
#include "Splash.h"

#include "ArtworkPanel.h"

#include <QLabel>

TfrmSplash::TfrmSplash(const QString& productTitle, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    ArtworkPanel* panel = SetUpArtworkWindow(this, productTitle);

    auto* loading = new QLabel(QStringLiteral("Loading..."), panel);
    loading->setObjectName(QStringLiteral("labLoading"));
    QFont bold = loading->font();
    bold.setBold(true);
    loading->setFont(bold);
    UseBandColours(loading);
    loading->adjustSize();
    // The label is sized to its text first, so its corner sits 10 pixels from the panel's right
    // edge and 8 from its bottom.
    loading->move(panel->width() - loading->width() - 10, panel->height() - loading->height() - 8);
}
