/*
 * Builds the modal About box over the splash-screen artwork panel and runs it. The box frees
 * itself when it is closed, so ShowAboutBox holds it through a QPointer, which becomes null once
 * the box is freed.
 */
#include "VX_dlg_About.h"

#include "ArtworkPanel.h"
#include "VX3_Constants.h"

#include <QPointer>
#include <QPushButton>

TfrmAbout::TfrmAbout(const QString& productTitle, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    ArtworkPanel* panel = SetUpArtworkWindow(this, productTitle);

    auto* ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setFlat(true);
    QFont bold = ok->font();
    bold.setBold(true);
    ok->setFont(bold);
    UseBandColours(ok);
    ok->setCursor(Qt::PointingHandCursor);
    ok->resize(64, 26);
    // The button is placed once, from the panel's present size, 8 pixels in from its lower right
    // corner; no layout moves it later.
    ok->move(panel->width() - ok->width() - 8, panel->height() - ok->height() - 8);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

int ShowAboutBox(QWidget* parent)
{
    QPointer<TfrmAbout> box = new TfrmAbout(VX3::QuillmoorProductTitle, parent);
    const int result = box->exec();
    delete box.data(); // null when the box's own close action already freed it
    return result;
}
