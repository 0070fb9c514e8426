// SPDX-License-Identifier: MIT
// Check marks of the open menus as painted: a mark beside a checked item, nothing beside an
// unchecked one.
#include "shown_board.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QtTest>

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

} // namespace

class TestMenuMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksOfOpenMenus_data();
    void marksOfOpenMenus();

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
    QTest::addColumn<QString>("choose"); // an item chosen before the menu is opened, or none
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
}

void TestMenuMarks::marksOfOpenMenus()
{
    QFETCH(QString, menu);
    QFETCH(QString, choose);
    QFETCH(QString, checked);
    if (!choose.isEmpty())
        mBoard->findChild<QAction *>(choose)->trigger();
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

QTEST_MAIN(TestMenuMarks)
#include "test_menu_marks.moc"
