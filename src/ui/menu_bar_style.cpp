// SPDX-License-Identifier: MIT
#include "menu_bar_style.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>

namespace {

class NarrowMenuBarStyle final : public QProxyStyle
{
public:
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
