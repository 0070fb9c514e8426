// SPDX-License-Identifier: MIT
// Check marks of the open menus as painted: a mark beside a checked item, nothing beside an
// unchecked one.
#include "painted.h"
#include "shown_board.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The strip left of an item's caption where a check mark goes.
QRect MarkArea(const QMenu *menu, QAction *action)
{
    const QRect item = menu->actionGeometry(action);
    return QRect(item.left() + 1, item.top() + 1, 18, item.height() - 2);
}

// Pixels of `area` that differ from its first one.
int Marked(const QImage &image, const QRect &area)
{
    const QRgb background = image.pixel(area.topLeft());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

// Columns of `area` from the first to the last one holding a pixel far from `background`: the
// width of what is drawn there, whatever the colours.
int DrawnWidth(const QImage &image, const QRect &area, QRgb background)
{
    int first = area.right() + 1, last = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 80) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last < first ? 0 : last - first + 1;
}

} // namespace

class TestMenuMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksOfOpenMenus_data();
    void marksOfOpenMenus();
    void captionsAreDrawnWhole_data();
    void captionsAreDrawnWhole();

private:
    QImage openAndGrab(QMenu *menu, const QString &artefact);

    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestMenuMarks::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestMenuMarks::cleanup()
{
    QApplication::setPalette(QPalette());
    QApplication::setFont(QFont());
    mBoard = nullptr;
    mFixture.reset();
}

QImage TestMenuMarks::openAndGrab(QMenu *menu, const QString &artefact)
{
    menu->popup(mBoard->geometry().topLeft());
    if (!QTest::qWaitForWindowExposed(menu))
        return {};
    const QImage shot = menu->grab().toImage();
    menu->hide();
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    shot.save(QStringLiteral(TEKKORO_ARTEFACTS "/") + artefact + QStringLiteral(".png"));
    return shot;
}

void TestMenuMarks::marksOfOpenMenus_data()
{
    QTest::addColumn<QString>("menu");
    // The items chosen, in turn and comma-separated, before the menu is opened; or none.
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("checked");
    QTest::newRow("settings after load")
        << "Menu_Setting" << QString() << QStringLiteral("Menu_Setting_Viewtop");
    QTest::newRow("settings, keep-on-top off")
        << "Menu_Setting" << QStringLiteral("Menu_Setting_Viewtop") << QString();
    QTest::newRow("player types after load")
        << "Menu_Setting_Player" << QString() << QStringLiteral("Menu_Setting_Player_Type1");
    QTest::newRow("player type 3")
        << "Menu_Setting_Player" << QStringLiteral("Menu_Setting_Player_Type3")
        << QStringLiteral("Menu_Setting_Player_Type3");
    QTest::newRow("patterns after load")
        << "Menu_Setting_Pattern" << QString() << QStringLiteral("Menu_Setting_Pattern_Type1");
    QTest::newRow("pattern 4") << "Menu_Setting_Pattern"
                               << QStringLiteral("Menu_Setting_Pattern_Type4")
                               << QStringLiteral("Menu_Setting_Pattern_Type4");
    // Each choice takes the mark from the one before, whichever it was.
    QTest::newRow("pattern 2 after pattern 4")
        << "Menu_Setting_Pattern"
        << QStringLiteral("Menu_Setting_Pattern_Type4,Menu_Setting_Pattern_Type2")
        << QStringLiteral("Menu_Setting_Pattern_Type2");
    QTest::newRow("pattern 1 after patterns 3 and 4")
        << "Menu_Setting_Pattern"
        << QStringLiteral("Menu_Setting_Pattern_Type3,Menu_Setting_Pattern_Type4,"
                          "Menu_Setting_Pattern_Type1")
        << QStringLiteral("Menu_Setting_Pattern_Type1");
    QTest::newRow("player type 2 after 3")
        << "Menu_Setting_Player"
        << QStringLiteral("Menu_Setting_Player_Type3,Menu_Setting_Player_Type2")
        << QStringLiteral("Menu_Setting_Player_Type2");
}

void TestMenuMarks::marksOfOpenMenus()
{
    QFETCH(QString, menu);
    QFETCH(QString, choose);
    QFETCH(QString, checked);
    for (const QString &name : choose.split(QLatin1Char(','), Qt::SkipEmptyParts))
        mBoard->findChild<QAction *>(name)->trigger();
    auto *popup = mBoard->findChild<QMenu *>(menu);
    QVERIFY(popup);
    const QImage shot = openAndGrab(popup,
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QLatin1String(", "), QLatin1String("_"))
            .replace(QLatin1Char(' '), QLatin1Char('_')));
    QVERIFY(!shot.isNull());
    int checkable = 0;
    for (QAction *action : popup->actions()) {
        if (!action->isCheckable())
            continue;
        ++checkable;
        QCOMPARE(action->isChecked(), action->objectName() == checked);
        const int marked = Marked(shot, MarkArea(popup, action));
        if (action->isChecked())
            QVERIFY2(marked >= 8,
                qPrintable(QStringLiteral("%1: %2 pixels").arg(action->objectName()).arg(marked)));
        else
            QVERIFY2(marked == 0,
                qPrintable(QStringLiteral("%1: %2 pixels").arg(action->objectName()).arg(marked)));
    }
    QVERIFY(checkable > 0);
}

// Every caption of the Setting menu as wide on screen as its text, none cut short with "…":
// with the desktop's font and palette, and with a larger desktop font under a dark palette.
void TestMenuMarks::captionsAreDrawnWhole_data()
{
    QTest::addColumn<int>("fontSize"); // 0: the desktop's as it is
    QTest::addColumn<bool>("dark");
    QTest::newRow("desktop font") << 0 << false;
    QTest::newRow("dark palette") << 0 << true;
    QTest::newRow("10 pt, dark palette") << 10 << true;
    QTest::newRow("11 pt, dark palette") << 11 << true;
    QTest::newRow("12 pt, dark palette") << 12 << true;
    QTest::newRow("13 pt, dark palette") << 13 << true;
    QTest::newRow("14 pt, dark palette") << 14 << true;
    QTest::newRow("16 pt, dark palette") << 16 << true;
}

void TestMenuMarks::captionsAreDrawnWhole()
{
    QFETCH(int, fontSize);
    QFETCH(bool, dark);
    mFixture.reset();
    if (fontSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(fontSize);
        QApplication::setFont(font);
    }
    if (dark)
        QApplication::setPalette(DarkPalette());
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
    auto *popup = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting"));
    const QImage shot = openAndGrab(popup,
        QStringLiteral("captions_")
            + QString::fromLatin1(QTest::currentDataTag())
                  .replace(QRegularExpression(QStringLiteral("[ ,]+")), QStringLiteral("_")));
    QVERIFY(!shot.isNull());
    const QFontMetrics metrics(popup->font());
    for (QAction *action : popup->actions()) {
        if (action->isSeparator())
            continue;
        QString caption = action->text();
        caption.remove(QLatin1Char('&'));
        const QRect item = popup->actionGeometry(action);
        // Right of the mark column, left of a submenu's arrow.
        const QRect text(item.left() + 20, item.top() + 2, item.width() - 40, item.height() - 4);
        const int drawn = DrawnWidth(shot, text, shot.pixel(item.right() - 2, item.top() + 2));
        const int wanted = metrics.horizontalAdvance(caption);
        QVERIFY2(drawn >= wanted - 4,
            qPrintable(QStringLiteral("%1: %2 of %3 pixels").arg(caption).arg(drawn).arg(wanted)));
    }
}

QTEST_MAIN(TestMenuMarks)
#include "test_menu_marks.moc"
