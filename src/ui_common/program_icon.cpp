// SPDX-License-Identifier: MIT
#include "program_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <map>

namespace {

// The artwork on a 32 x 32 canvas: a blue board tile with its grid lines and the four
// starting stones. Both renderers read only this table, so they cannot drift apart.
struct IconShape
{
    enum class Kind { Rect, Circle };
    Kind kind;
    double x; // left, or centre x of a circle
    double y; // top, or centre y of a circle
    double w; // width, or radius of a circle
    double h; // height (rect only)
    double corner; // corner radius (rect only)
    QRgb fill;
};

using K = IconShape::Kind;

constexpr double kCanvas = 32.0;

constexpr std::array kShapes {
    IconShape {K::Rect, 1, 1, 30, 30, 4, 0xff000080}, // frame
    IconShape {K::Rect, 2, 2, 28, 28, 3, 0xff0000ff}, // board
    IconShape {K::Rect, 15.5, 3, 1, 26, 0, 0xff000000}, // grid lines
    IconShape {K::Rect, 3, 15.5, 26, 1, 0, 0xff000000},
    // red stones: purple shadow, red disc
    IconShape {K::Circle, 10, 10, 5.5, 0, 0, 0xff800080},
    IconShape {K::Circle, 9, 9, 5.5, 0, 0, 0xffff0000},
    IconShape {K::Circle, 23.5, 23.5, 5.5, 0, 0, 0xff800080},
    IconShape {K::Circle, 22.5, 22.5, 5.5, 0, 0, 0xffff0000},
    // white stones: black shadow, grey rim, white disc
    IconShape {K::Circle, 23.5, 10, 5.5, 0, 0, 0xff000000},
    IconShape {K::Circle, 22.5, 9, 5.5, 0, 0, 0xff808080},
    IconShape {K::Circle, 22.2, 8.7, 4.8, 0, 0, 0xffffffff},
    IconShape {K::Circle, 10, 23.5, 5.5, 0, 0, 0xff000000},
    IconShape {K::Circle, 9, 22.5, 5.5, 0, 0, 0xff808080},
    IconShape {K::Circle, 8.7, 22.2, 4.8, 0, 0, 0xffffffff},
};

QByteArray Number(double value)
{
    return QByteArray::number(value, 'g', 6);
}

QByteArray Colour(QRgb rgb)
{
    return QColor::fromRgb(rgb).name(QColor::HexRgb).toLatin1();
}

} // namespace

QImage RenderProgramIcon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.scale(pixels / kCanvas, pixels / kCanvas);
    for (const IconShape &shape : kShapes) {
        painter.setBrush(QColor::fromRgb(shape.fill));
        if (shape.kind == K::Circle)
            painter.drawEllipse(QPointF(shape.x, shape.y), shape.w, shape.w);
        else
            painter.drawRoundedRect(
                QRectF(shape.x, shape.y, shape.w, shape.h), shape.corner, shape.corner);
    }
    return image;
}

QByteArray ProgramIconSvg()
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                     "viewBox=\"0 0 32 32\">\n";
    for (const IconShape &shape : kShapes) {
        if (shape.kind == K::Circle) {
            svg += "  <circle cx=\"" + Number(shape.x) + "\" cy=\"" + Number(shape.y) + "\" r=\""
                + Number(shape.w) + "\"";
        } else {
            svg += "  <rect x=\"" + Number(shape.x) + "\" y=\"" + Number(shape.y) + "\" width=\""
                + Number(shape.w) + "\" height=\"" + Number(shape.h) + "\"";
            if (shape.corner > 0)
                svg += " rx=\"" + Number(shape.corner) + "\"";
        }
        svg += " fill=\"" + Colour(shape.fill) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

namespace {

// Renders each size when it is first asked for, so start-up pays only for the sizes shown.
class ProgramIconEngine final : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, Drawn(qMin(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(Drawn(qMin(size.width(), size.height())));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        // What window managers and task bars show; the desktop's launchers take the
        // installed icon files. Each size is drawn whenever a window's icon is set.
        for (int pixels : {16, 22, 24, 32, 48, 64})
            sizes << QSize(pixels, pixels);
        return sizes;
    }
    QIconEngine *clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("tekkoro"); }

private:
    // A window asks for every size whenever its icon is set (the board twice: for its own
    // icon and the application's, each with an engine of its own): each size is drawn once,
    // for all engines.
    static const QImage &Drawn(int pixels)
    {
        static std::map<int, QImage> drawn;
        QImage &image = drawn[pixels];
        if (image.isNull())
            image = RenderProgramIcon(pixels);
        return image;
    }
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(new ProgramIconEngine);
}
