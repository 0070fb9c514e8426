// SPDX-License-Identifier: MIT
#include "menu_bar_style.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// A plain tick in the check column of a menu item, in the item's text colour.
void DrawCheckMark(QPainter *painter, const QStyleOptionMenuItem &item)
{
    const QPalette::ColorGroup group
        = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role
        = item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    // A menu of a board shown larger has a larger font: the tick grows with it, in the check
    // column, which grows less.
    const qreal menuPoints = QApplication::font("QMenu").pointSizeF();
    const qreal scale
        = menuPoints > 0 ? std::max<qreal>(1.0, item.font.pointSizeF() / menuPoints) : 1.0;
    const QPointF centre(item.rect.left() + 14.5 + 4 * (scale - 1), item.rect.center().y() + 0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(
        item.palette.color(group, role), 2.0 * scale, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawPolyline(QPolygonF({centre + QPointF(-4, 0) * scale,
        centre + QPointF(-1.5, 3) * scale, centre + QPointF(4, -3.5) * scale}));
    painter->restore();
}

class NarrowMenuBarStyle final : public QProxyStyle
{
public:
    // Checkable items show a tick when checked and nothing when not: no check box.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item
            || item->checkType == QStyleOptionMenuItem::NotCheckable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain(*item);
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        plain.checked = false;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        if (item->checked)
            DrawCheckMark(painter, *item);
    }

    int pixelMetric(
        PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuBarHMargin:
        case PM_MenuBarItemSpacing:
            return 0;
        case PM_MenuBarPanelWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // The menu bar makes its overflow button, and this icon for it, as it is built; the base
    // style loads the icon from image files, which first loads every image-format plugin.
    // The menus fit, so the button stays hidden: a drawn chevron serves.
    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPixmap chevron(8, 8);
        chevron.fill(Qt::transparent);
        QPainter painter(&chevron);
        painter.setPen(QPen(Qt::black, 1));
        for (int x : {1, 4})
            painter.drawPolyline(QPolygon({QPoint(x, 1), QPoint(x + 3, 4), QPoint(x, 7)}));
        return QIcon(chevron);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem)
            result.setWidth(size.width() + 8);
        // Taller items (a larger desktop font) draw their caption in less room than the base
        // style measured for it, about two pixels less for each pixel of height beyond 24;
        // what the caption then lacks it cuts from its middle ("常に手前…(T)"). That room,
        // added; items of the usual height keep their width.
        if (type == CT_MenuItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
                item && !item->text.isEmpty())
                result.rwidth() += 2 * std::max(0, result.height() - 24);
        return result;
    }
};

} // namespace

QStyle *MenuBarStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new NarrowMenuBarStyle;
        style->setParent(qApp);
    }
    return style;
}
