/*
 * Supplies an icon for each tool button, preferring the desktop theme. buttonIcon() asks
 * themeName() for the theme's name of the picture and, when the theme lacks it, has drawn() paint
 * a 16 by 16 pixmap. The two switches run over the same enumeration, so a new picture needs a case
 * in both.
 */
#include "chat/ButtonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QtMath>

namespace brevlan {

namespace {

const char* themeName(ButtonPicture picture) {
    switch (picture) {
    case ButtonPicture::Clear:
        return "edit-clear";
    case ButtonPicture::Favorite:
        return "bookmark-new";
    case ButtonPicture::ChannelSettings:
        return "document-properties";
    case ButtonPicture::Channels:
        return "view-list-details";
    case ButtonPicture::Commands:
        return "utilities-terminal";
    case ButtonPicture::Bot:
        return "applications-system";
    case ButtonPicture::Settings:
        return "preferences-system";
    case ButtonPicture::Log:
        return "text-x-generic";
    case ButtonPicture::Faq:
        return "help-faq";
    case ButtonPicture::Close:
        return "window-close";
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return "";
}

QPixmap drawn(ButtonPicture picture) {
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it has to be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1.2));
    switch (picture) {
    case ButtonPicture::Clear: // an eraser
        p.setBrush(QColor(230, 120, 140));
        p.drawPolygon(QPolygonF({{2, 10}, {8, 3}, {14, 8}, {8, 14}}));
        // The white part lies over the pink shape and covers its lower half: (5, 6.5) is the
        // middle of the edge from (2, 10) to (8, 3).
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{2, 10}, {5, 6.5}, {11, 11.5}, {8, 14}}));
        break;
    case ButtonPicture::Favorite: { // a star
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 3.2 : 7.0;
            // Ten points, 36 degrees apart, alternate between the outer and inner radius and give
            // five tips. As y grows downwards, -90 degrees is the top: i = 0 lands on (8, 1.5),
            // and i = 5 on the inner point (8, 11.7).
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + r * qCos(a), 8.5 + r * qSin(a));
        }
        p.setBrush(QColor(250, 200, 40));
        p.drawPolygon(star);
        break;
    }
    case ButtonPicture::ChannelSettings: // a page with a "#"
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // The pen changes only after the page is drawn, which keeps the page's outline dark.
        p.setPen(QPen(QColor(40, 80, 200), 1.5));
        p.drawLine(QPointF(6.5, 4), QPointF(5.5, 12));
        p.drawLine(QPointF(10.5, 4), QPointF(9.5, 12));
        p.drawLine(QPointF(4, 6.5), QPointF(12, 6.5));
        p.drawLine(QPointF(4, 9.5), QPointF(12, 9.5));
        break;
    case ButtonPicture::Channels: // a list
        for (int y : {3, 7, 11}) {
            // Each square is two units high, so y + 1 puts the line level with its middle: for y =
            // 3 the square spans 3 to 5 and the line runs at 4.
            p.fillRect(QRectF(2, y, 2, 2), QColor(40, 80, 200));
            p.drawLine(QPointF(6, y + 1), QPointF(14, y + 1));
        }
        break;
    case ButtonPicture::Commands: // a terminal prompt
        p.setBrush(QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
        p.setPen(QPen(QColor(120, 230, 120), 1.4));
        p.drawPolyline(QPolygonF({{4, 5.5}, {6.5, 8}, {4, 10.5}}));
        p.drawLine(QPointF(8, 10.5), QPointF(12, 10.5));
        break;
    case ButtonPicture::Bot: // a robot's head
        p.setBrush(QColor(180, 190, 205));
        p.drawRoundedRect(QRectF(2.5, 4.5, 11, 9), 2, 2);
        p.drawLine(QPointF(8, 4.5), QPointF(8, 1.5));
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QPointF(5.5, 8), 1.3, 1.3);
        p.drawEllipse(QPointF(10.5, 8), 1.3, 1.3);
        p.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 11.5));
        break;
    case ButtonPicture::Settings: // a gear
        p.setBrush(QColor(150, 150, 160));
        // Eight teeth, 45 degrees apart, run from radius 4 to 7; the first goes from (12, 8) to
        // (15, 8).
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(8 + 4 * qCos(a), 8 + 4 * qSin(a)),
                       QPointF(8 + 7 * qCos(a), 8 + 7 * qSin(a)));
        }
        // Drawn after the teeth so that the disc of radius 4.5 hides their inner ends.
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
        break;
    case ButtonPicture::Log: // a written page
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        for (int y : {4, 7, 10})
            p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
        break;
    case ButtonPicture::Faq: { // a question mark in a circle
        p.setBrush(QColor(40, 110, 210));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        QPainterPath mark;
        mark.moveTo(5.8, 6.2);
        // The first curve arches from the left over the top, reaching about y = 4.1 halfway, and
        // the second bends back to the stem's end at (8, 10).
        mark.cubicTo(5.8, 3.4, 10.2, 3.4, 10.2, 6.2);
        mark.cubicTo(10.2, 7.8, 8, 7.8, 8, 10);
        // drawPath() fills with the current brush as well as stroking, so the brush is switched
        // off to leave just the line.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawPath(mark);
        p.drawPoint(QPointF(8, 12.3));
        break;
    }
    case ButtonPicture::Close: // a cross
        p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return pixmap;
}

} // namespace

// Needs a running QGuiApplication, as QPixmap does. The picture is painted only when the theme has
// no icon, and anew on each call.
QIcon buttonIcon(ButtonPicture picture) {
    const QString name = QString::fromLatin1(themeName(picture));
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(drawn(picture));
}

} // namespace brevlan
