// SPDX-License-Identifier: MIT
// The timed banner and the version window.
#include "frm_about.h"
#include "frm_board.h"
#include "frm_msg_board.h"
#include "shown_board.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const QString kStartText = QStringLiteral("ゲームをスタートします．");

QLabel *Label(const QWidget *banner, int i)
{
    return banner->findChild<QLabel *>(QStringLiteral("lblMessage%1").arg(i));
}

int CountVisible(const char *className)
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->inherits(className) && widget->isVisible();
    return count;
}

} // namespace

class TestBannerAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bannerLayout();
    void defaultOpening();
    void passNoticeRestartsTheCountdown();
    void bannerClosesItselfAndForgetsItsText();
    void bannerClicksDoNothing();
    void aboutTexts();
    void aboutClosesWithEnterAndEsc_data();
    void aboutClosesWithEnterAndEsc();
    void aboutOpensOnce();
    void aboutTopmostFollowsViewtop();

private:
    QAction *item(const char *name) const
    {
        return mBoard->findChild<QAction *>(QLatin1String(name));
    }

    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBannerAbout::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestBannerAbout::cleanup()
{
    delete frmAbout::loaded();
    mBoard = nullptr;
    mFixture.reset();
}

void TestBannerAbout::bannerLayout()
{
    frmMsgBoard::showDefault(mBoard);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QVERIFY(banner);
    QVERIFY(banner->isWindow());
    QVERIFY(banner->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(banner->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!banner->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(banner->size(), QSize(198, 70));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY((banner->geometry().center() - centre).manhattanLength() <= 2);

    auto *button = banner->findChild<QPushButton *>(QStringLiteral("cmdMessageBase"));
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(0, 0, 198, 70));
    QVERIFY(button->text().isEmpty());
    auto *base = banner->findChild<QWidget *>(QStringLiteral("picMessageBase"));
    QCOMPARE(base->geometry(), QRect(2, 2, 193, 65));

    int previousStack = -1;
    for (int i = 3; i >= 0; --i) {
        QLabel *label = Label(banner, i);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), base);
        // Each copy one pixel right of and below the one above it; the colours it paints are
        // checked on its pixels.
        QCOMPARE(label->pos() - Label(banner, 0)->pos(), QPoint(i, i));
        QVERIFY(label->font().bold());
        QVERIFY(label->font().families().contains(QStringLiteral("ＭＳ ゴシック")));
        QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        const int stack = int(base->children().indexOf(label));
        QVERIFY(stack > previousStack); // lblMessage(0) is the top one
        previousStack = stack;
    }
}

void TestBannerAbout::defaultOpening()
{
    frmMsgBoard::showDefault(mBoard);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QVERIFY(banner->isVisible());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Label(banner, i)->text(), kStartText);
    QCOMPARE(banner->showTime(), 3000);
    auto *timer = banner->findChild<QTimer *>(QStringLiteral("tmrShowTime"));
    QVERIFY(timer && timer->isActive());
    // Opening again keeps the window, its text and its running countdown.
    banner->setMessage(QStringLiteral("x"));
    QTest::qWait(100);
    frmMsgBoard::showDefault(mBoard);
    QCOMPARE(frmMsgBoard::loaded(), banner);
    QCOMPARE(banner->message(), QStringLiteral("x"));
    QVERIFY(timer->remainingTime() < 2950);
}

void TestBannerAbout::passNoticeRestartsTheCountdown()
{
    frmMsgBoard::showText(mBoard, QStringLiteral("先手(赤)が手詰まりです．"), 2000);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    auto *timer = banner->findChild<QTimer *>(QStringLiteral("tmrShowTime"));
    QCOMPARE(timer->interval(), 2000);
    QTest::qWait(1000);
    const int left = timer->remainingTime();
    QVERIFY2(left <= 1000, qPrintable(QString::number(left)));
    frmMsgBoard::showText(mBoard, QStringLiteral("後手(白)が手詰まりです．"), 2000);
    QCOMPARE(frmMsgBoard::loaded(), banner);
    // Started again: more left than before, however long this took.
    QVERIFY2(timer->remainingTime() > left, qPrintable(QString::number(timer->remainingTime())));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Label(banner, i)->text(), QStringLiteral("後手(白)が手詰まりです．"));
    QCOMPARE(CountVisible("frmMsgBoard"), 1);
}

void TestBannerAbout::bannerClosesItselfAndForgetsItsText()
{
    QElapsedTimer clock;
    clock.start();
    frmMsgBoard::showText(mBoard, QStringLiteral("後手(白)が手詰まりです．"), 150);
    QTRY_VERIFY_WITH_TIMEOUT(frmMsgBoard::loaded() == nullptr, 2000);
    QVERIFY(clock.elapsed() >= 150);
    QCOMPARE(CountVisible("frmMsgBoard"), 0);
    frmMsgBoard::showDefault(mBoard);
    QCOMPARE(frmMsgBoard::loaded()->message(), kStartText);
    QCOMPARE(frmMsgBoard::loaded()->showTime(), 3000);
}

void TestBannerAbout::bannerClicksDoNothing()
{
    frmMsgBoard::showText(mBoard, QStringLiteral("後手(白)が手詰まりです．"), 2000);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QTest::mouseClick(banner->findChild<QPushButton *>(QStringLiteral("cmdMessageBase")),
        Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(99, 35));
    QTest::qWait(20);
    QCOMPARE(frmMsgBoard::loaded(), banner);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->message(), QStringLiteral("後手(白)が手詰まりです．"));
}

void TestBannerAbout::aboutTexts()
{
    item("Menu_Help_Verinfo")->trigger();
    frmAbout *about = frmAbout::loaded();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("Tekkoroのﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(
        about->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Tekkoro"));
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
        QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.50.0"));
    QVERIFY(!about->findChild<QLabel *>(QStringLiteral("lblDescription"))->text().isEmpty());
    const QLabel *icon = about->findChild<QLabel *>(QStringLiteral("picIcon"));
    QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
    QCOMPARE(about->size(), QSize(344, 88));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    auto *ok = about->findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QVERIFY(!about->isModal());
    // The board stays usable while it is open.
    item("Menu_File_Start")->trigger();
    QVERIFY(item("Menu_File_Stop")->isEnabled());
}

void TestBannerAbout::aboutClosesWithEnterAndEsc_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestBannerAbout::aboutClosesWithEnterAndEsc()
{
    QFETCH(int, key);
    frmAbout *about = frmAbout::open(mBoard);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::keyClick(about, Qt::Key(key));
    QTRY_VERIFY(frmAbout::loaded() == nullptr);
    QCOMPARE(CountVisible("frmAbout"), 0);
}

void TestBannerAbout::aboutOpensOnce()
{
    item("Menu_Help_Verinfo")->trigger();
    frmAbout *first = frmAbout::loaded();
    item("Menu_Help_Verinfo")->trigger();
    QCOMPARE(frmAbout::loaded(), first);
    QCOMPARE(CountVisible("frmAbout"), 1);
    first->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QTRY_VERIFY(frmAbout::loaded() == nullptr);
    // Opening again loads it afresh.
    item("Menu_Help_Verinfo")->trigger();
    QVERIFY(frmAbout::loaded());
    QCOMPARE(CountVisible("frmAbout"), 1);
}

void TestBannerAbout::aboutTopmostFollowsViewtop()
{
    item("Menu_Help_Verinfo")->trigger();
    frmAbout *about = frmAbout::loaded();
    QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Switching keep-on-top off leaves an open version window topmost.
    item("Menu_Setting_Viewtop")->trigger();
    QVERIFY(!gblnViewTop);
    QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    about->close();
    QTRY_VERIFY(frmAbout::loaded() == nullptr);
    item("Menu_Help_Verinfo")->trigger();
    QVERIFY(!frmAbout::loaded()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(TestBannerAbout)
#include "test_banner_about.moc"
