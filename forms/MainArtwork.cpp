/*
 * Supplies the main window's icons. Toolbar, side-bar and mail pictures load from the :/icons
 * resources. The New button's pictures are a theme picture with a drawn badge, and the navigator's
 * pictures are painted from scratch. Each public function turns a name or number into a QIcon and
 * gives a null icon for a name or number it doesn't know, except newPicture, which falls back to
 * its first picture. The drawing helpers share one square size, so painted and loaded pictures
 * line up in the same toolbar.
 */
#include "MainArtwork.h"

#include <QPainter>
#include <QPixmap>

namespace {
// Side-bar pictures in page order.
const char* const SideBarFiles[] = {"side-computer", "side-drive-harddisk", "side-media-optical",
                                    "side-x-office-address-book", "side-preferences-system"};
// The theme pictures of the "New" button by picture number.
const char* const NewPictureFiles[] = {"computer", "drive-harddisk",        "media-optical",
                                       "computer", "x-office-address-book", "preferences-system"};

// Side of every drawn picture in pixels; the badge, triangle and navigator coordinates below are
// laid out for this 20.
constexpr int ToolSize = 20;

QPixmap withBadge(const QPixmap& base)
{
    QPixmap picture(ToolSize, ToolSize);
    // A new QPixmap's contents are undefined, so the fill comes first; a base that isn't square
    // then leaves clear edges rather than noise.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(
        0, 0, base.scaled(ToolSize, ToolSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A green disc with a white cross in the lower right corner reads as "new" at this size.
    const QRectF disc(ToolSize - 11.0, ToolSize - 11.0, 10.5, 10.5);
    painter.setPen(QPen(QColor(0x2e, 0x6b, 0x17), 1.0));
    painter.setBrush(QColor(0x4e, 0x9a, 0x06));
    painter.drawEllipse(disc);
    painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap));
    // The disc's centre is 9 + 10.5 / 2 = 14.25 on both axes, and each arm of the cross runs 3
    // pixels either side of it.
    const QPointF c = disc.center();
    painter.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
    return picture;
}
// A triangle pointing left or right inside the 20x20 square, its flat side at x.
QPolygonF triangle(double x, bool right)
{
    // The tip lies 8 pixels to the pointing side: triangle(15, false) spans x 7 to 15, and
    // triangle(6, true) spans x 6 to 14.
    const double tip = right ? x + 8 : x - 8;
    return QPolygonF({QPointF(x, 4.5), QPointF(tip, 10), QPointF(x, 15.5)});
}

QPixmap drawNavigator(const QString& name)
{
    QPixmap picture(ToolSize, ToolSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor arrow(0x34, 0x50, 0x7a);
    painter.setPen(QPen(arrow.darker(130), 1.0));
    painter.setBrush(arrow);
    // first and last add a 2-pixel bar beyond the triangle's tip; prior and next move the bare
    // triangle to x 6 to 14 so it sits centred.
    if (name == QLatin1String("first")) {
        painter.drawRect(QRectF(4, 4.5, 2, 11));
        painter.drawPolygon(triangle(15, false));
    } else if (name == QLatin1String("prior")) {
        painter.drawPolygon(triangle(14, false));
    } else if (name == QLatin1String("next")) {
        painter.drawPolygon(triangle(6, true));
    } else if (name == QLatin1String("last")) {
        painter.drawPolygon(triangle(5, true));
        painter.drawRect(QRectF(14, 4.5, 2, 11));
    } else if (name == QLatin1String("post")) {
        painter.setPen(
            QPen(QColor(0x3a, 0x8a, 0x0e), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(4, 10.5), QPointF(8, 14.5), QPointF(16, 5.5)}));
    } else if (name == QLatin1String("cancel")) {
        painter.setPen(QPen(QColor(0xc0, 0x1c, 0x28), 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 5), QPointF(15, 15));
        painter.drawLine(QPointF(15, 5), QPointF(5, 15));
    } else if (name == QLatin1String("refresh")) {
        // Three quarters of a circle with an arrow head at its open end.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(arrow, 2.2, Qt::SolidLine, Qt::FlatCap));
        // Qt angles are in sixteenths of a degree and run counter-clockwise from 3 o'clock: the
        // arc starts at 12 o'clock and sweeps 270 degrees, leaving the top-right quarter open for
        // the head.
        painter.drawArc(QRectF(4.5, 4.5, 11, 11), 90 * 16, 270 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(arrow);
        painter.drawPolygon(QPolygonF({QPointF(9, 1.5), QPointF(14, 5), QPointF(9, 8.5)}));
    } else {
        // An unknown name gives a null pixmap, which navigatorPicture turns into a null icon.
        return {};
    }
    return picture;
}
} // namespace

namespace MainArtwork {

QIcon navigatorPicture(const QString& name)
{
    const QPixmap picture = drawNavigator(name);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QIcon toolPicture(const QString& name)
{
    const QString file = QStringLiteral(":/icons/tool-%1.png").arg(name);
    const QPixmap pixmap(file);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QIcon sideBarPicture(int page)
{
    // Pages outside the five entries of SideBarFiles get a null icon.
    if (page < 0 || page >= int(std::size(SideBarFiles)))
        return {};
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(SideBarFiles[page])));
}

QIcon newPicture(int index)
{
    // An unknown number falls back to picture 0 rather than a null icon, so the New button always
    // shows something.
    if (index < 0 || index >= int(std::size(NewPictureFiles)))
        index = 0;
    const QPixmap base(
        QStringLiteral(":/icons/tool-%1.png").arg(QLatin1String(NewPictureFiles[index])));
    return QIcon(withBadge(base));
}

QIcon mailGlyph()
{
    return QIcon(QStringLiteral(":/icons/mail-message-new-16.png"));
}

} // namespace MainArtwork
