// SPDX-License-Identifier: MIT
// The received message as a screen reader reads it through its text interface: every offset a
// review may ask about, the end and one past it included, answers without a warning, and the
// text, the characters' places and the caret agree with the box.
#include "received_message_box.h"

#include <QAccessible>
#include <QTest>
#include <QTextCursor>

namespace {

QStringList gWarnings;

void Collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        gWarnings << message;
}

} // namespace

class TestReceivedMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void everyOffsetAnswersQuietly_data();
    void everyOffsetAnswersQuietly();
    void caretIsTheBoxs();
};

void TestReceivedMessageBox::everyOffsetAnswersQuietly_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << QStringLiteral("ok");
    QTest::newRow("two lines") << QStringLiteral(u"いざ勝負\n受けてみよ");
    QTest::newRow("a pair of surrogates") << QStringLiteral(u"a\U0001F600b");
}

void TestReceivedMessageBox::everyOffsetAnswersQuietly()
{
    QFETCH(QString, message);
    ReceivedMessageBox box;
    box.resize(300, 100);
    box.setPlainText(message);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    QVERIFY(accessible->state().readOnly);
    QCOMPARE(text->characterCount(), int(message.size()));
    QCOMPARE(text->text(0, text->characterCount()), message);

    gWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    QList<QRect> places;
    for (int offset = -1; offset <= int(message.size()) + 1; ++offset) {
        places << text->characterRect(offset);
        text->text(offset, offset + 1);
        int start = 0, end = 0;
        text->attributes(offset, &start, &end);
        for (auto boundary :
            {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {

            text->textAtOffset(offset, boundary, &start, &end);

            text->textBeforeOffset(offset, boundary, &start, &end);

            text->textAfterOffset(offset, boundary, &start, &end);
        }
        text->setCursorPosition(offset);
        text->setSelection(0, offset, offset + 1);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(gWarnings, QStringList());

    // Each character where it is drawn: its place, inside the box, leads back to it; the end
    // has a place too (where a review stops), and no offset lies past it.
    const QRect inside(box.viewport()->mapToGlobal(QPoint(0, 0)), box.viewport()->size());
    for (int offset = 0; offset < int(message.size()); ++offset) {
        if (message.at(offset).isLowSurrogate() || message.at(offset) == QLatin1Char('\n'))
            continue;
        const QRect place = places[offset + 1];
        QVERIFY2(inside.contains(place), qPrintable(QString::number(offset)));
        QCOMPARE(text->offsetAtPoint(place.topLeft() + QPoint(1, place.height() / 2)), offset);
    }
    QVERIFY(inside.contains(places[message.size() + 1].topLeft()));
    QCOMPARE(places.last(), places[message.size() + 1]);
    QCOMPARE(places.first(), places[1]);
    QCOMPARE(text->offsetAtPoint(inside.bottomRight() + QPoint(5, 5)), -1);

    // The word at the end is the last one, and every word lies inside the text.
    int start = -1, end = -1;
    const QString last
        = text->textAtOffset(int(message.size()), QAccessible::WordBoundary, &start, &end);
    QCOMPARE(last.isEmpty(), message.isEmpty());
    QCOMPARE(end, int(message.size()));
    QCOMPARE(message.mid(start, end - start), last);
}

void TestReceivedMessageBox::caretIsTheBoxs()
{
    ReceivedMessageBox box;
    box.setPlainText(QStringLiteral("one\ntwo"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&box)->textInterface();

    // Read-only, and still the keys move its caret: a screen reader follows it line by line.
    QCOMPARE(text->cursorPosition(), 0);
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.textCursor().position(), 4);
    QCOMPARE(text->cursorPosition(), 4);
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
        QStringLiteral("two"));
    QTest::keyClick(&box, Qt::Key_X);
    QCOMPARE(box.toPlainText(), QStringLiteral("one\ntwo"));

    text->setSelection(0, 1, 3);
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("ne"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 3));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
}

QTEST_MAIN(TestReceivedMessageBox)
#include "test_received_message_box.moc"
