#pragma once

#include <QIcon>
#include <QString>

// The pictures of Quillmoor's main window, which Mossgrove's and Fennickel's windows share. The
// files come from a freely licensed icon theme (resources/icons/LICENSE); the New button's badge
// is drawn here.
namespace MainArtwork {

// A 20x20 toolbar and menu picture by its file's theme name ("document-print"); a null icon
// for a name not among the resources.
QIcon toolPicture(const QString& name);

// The 32x32 side-bar picture of a page (0 machines ... 4 servicing).
QIcon sideBarPicture(int page);

// The "New" button's pictures by their number: 0 machine, 1 part, 2 software, 4 vendor,
// 5 servicing (3 is unused and gives the machine's). The page's picture with a "+" badge.
QIcon newPicture(int index);

// The navigator bar's pictures (20x20), drawn here: "first", "prior", "next", "last", "post",
// "cancel", "refresh"; a null icon for another name.
QIcon navigatorPicture(const QString& name);

// The glyph of the small e-mail button (16x16).
QIcon mailGlyph();

} // namespace MainArtwork
