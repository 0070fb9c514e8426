// SPDX-License-Identifier: MIT
// The one message box of every window: its text drawn as written, line breaks for carriage
// returns, and what it blocks while it is up.
#include "message_box.h"
#include "message_box_watcher.h"
#include "painted.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void textIsDrawnAsWritten();
    void iconIsDrawnInItsColour_data();
    void iconIsDrawnInItsColour();
    void blocksWhatItShould_data();
    void blocksWhatItShould();
};

void TestMessageBox::textIsDrawnAsWritten()
{
    QTemporaryDir folder;
    QImage picture(24, 24, QImage::Format_RGB32);
    const QColor colour(255, 0, 255);
    picture.fill(colour);
    QVERIFY(picture.save(folder.path() + QStringLiteral("/p.png")));
    // Short enough for one line of the box; rich text would find the picture from here.
    QVERIFY(QDir::setCurrent(folder.path()));
    const QString line = QStringLiteral("<b>B</b><img src=\"p.png\">");

    int ink = 0, expected = 0, pictureDots = -1, lines = 0;
    MessageBoxWatcher boxes;
    boxes.onShown = [&](QMessageBox *box) {
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label)
            return;
        const QImage drawn = label->grab().toImage();
        ink = InkWidth(drawn);
        expected = QFontMetrics(label->font()).horizontalAdvance(line);
        lines = drawn.height() / QFontMetrics(label->font()).lineSpacing();
        pictureDots = PixelsOf(box->grab().toImage(), colour);
    };
    ShowMessageBox(nullptr, line + QStringLiteral("\r") + line, QMessageBox::Information);

    QVERIFY2(ink >= expected * 9 / 10 && ink <= expected + 2,
        qPrintable(QStringLiteral("drawn %1 px, literal %2 px").arg(ink).arg(expected)));
    QCOMPARE(lines, 2);
    QCOMPARE(pictureDots, 0);
}

void TestMessageBox::iconIsDrawnInItsColour_data()
{
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<int>("hue"); // of the picture's most saturated pixels, in degrees
    QTest::newRow("critical: red") << QMessageBox::Critical << 0;
    QTest::newRow("exclamation: yellow") << QMessageBox::Warning << 50;
    QTest::newRow("information: blue") << QMessageBox::Information << 240;
}

void TestMessageBox::iconIsDrawnInItsColour()
{
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(int, hue);
    std::map<int, int> hues; // 10-degree band -> pixels
    MessageBoxWatcher boxes;
    boxes.onShown = [&](QMessageBox *box) {
        auto *picture = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
        if (!picture)
            return;
        const QImage drawn
            = box->grab(QRect(picture->mapTo(box, QPoint()), picture->size())).toImage();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (const QColor c = drawn.pixelColor(x, y);
                    c.hsvSaturation() > 150 && c.value() > 100)
                    ++hues[c.hsvHue() / 10 * 10];
    };
    ShowMessageBox(nullptr, QStringLiteral("x"), icon);

    QVERIFY(!hues.empty());
    const auto most = std::max_element(
        hues.begin(), hues.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    const int off = std::abs(most->first + 5 - hue) % 360;
    QVERIFY2(std::min(off, 360 - off) <= 20, qPrintable(QString::number(most->first)));
}

void TestMessageBox::blocksWhatItShould_data()
{
    QTest::addColumn<bool>("blocksOwner");
    QTest::newRow("the board's: nothing") << false;
    QTest::newRow("the challenge window's: its owner") << true;
}

// A click on the button of `window`, as the window system delivers it: a blocked window
// does not get it.
bool ClickReaches(QWidget *window)
{
    auto *button = window->findChild<QPushButton *>();
    bool reached = false;
    const QMetaObject::Connection c
        = QObject::connect(button, &QPushButton::clicked, [&] { reached = true; });
    const QPoint centre = button->mapTo(window, button->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    QObject::disconnect(c);
    return reached;
}

void TestMessageBox::blocksWhatItShould()
{
    QFETCH(bool, blocksOwner);
    QWidget owner, other;
    for (QWidget *window : {&owner, &other}) {
        new QPushButton(QStringLiteral("b"), window);
        window->resize(120, 60);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    bool seen = false, ownerReached = false, otherReached = false;
    MessageBoxWatcher boxes;
    boxes.onShown = [&](QMessageBox *) {
        seen = true;
        ownerReached = ClickReaches(&owner);
        otherReached = ClickReaches(&other);
    };
    ShowMessageBox(&owner, QStringLiteral("x"), QMessageBox::Critical,
        blocksOwner ? BoxBlocks::Owner : BoxBlocks::Nothing);

    QVERIFY(seen);
    QCOMPARE(ownerReached, !blocksOwner);
    QVERIFY(otherReached);
    // Once the box is gone, the owner takes clicks again.
    QVERIFY(ClickReaches(&owner));
}

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
