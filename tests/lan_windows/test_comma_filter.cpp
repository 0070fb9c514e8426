// SPDX-License-Identifier: MIT
// The message boxes of the challenge and the letter keep ASCII commas out, however the text
// arrives: typed ones are dropped, the others become full-width commas; a full-width comma is
// kept.
#include "comma_filter.h"
#include "frm_challenge.h"
#include "frm_fight.h"
#include "lan_window_fakes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Sends one key press and release per character, carrying the character as its text.
void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // The key code has to suit the character: the comma gets Key_Comma, and an ASCII letter
        // the code of its capital, so 'a' (97) is sent as 65, which is Qt's Key_A. Anything else
        // goes as Key_unknown, and the box can learn such a character only from the event's text.
        const int key = c == QLatin1Char(',')   ? int(Qt::Key_Comma)
            : c.isLetter() && c.unicode() < 128 ? int(c.toUpper().unicode())
                                                : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Sends enter, move and drop in the order of a real drag. They go to the viewport because that is
// the widget of a scroll area that receives drag events. sendEvent returns after delivery, so the
// mime data on the stack lives long enough.
void Drop(QPlainTextEdit *box, const QString &text)
{
    QMimeData data;
    data.setText(text);
    QWidget *target = box->viewport();
    const QPoint at = target->rect().bottomRight() - QPoint(2, 2); // after the last character
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

class TestCommaFilter : public QObject
{
    Q_OBJECT

private slots:
    void commasStayOut_data();
    void commasStayOut();
    void pasteInTheMiddleKeepsTheCursor();
};

void TestCommaFilter::commasStayOut_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString windows[] = {QStringLiteral("challenge"), QStringLiteral("letter")};
    for (const QString &window : windows) {
        // The window's name goes in front of the row name, which keeps the ten rows of the
        // challenge apart from the same ten of the letter.
        auto row = [&](const char *name, const char *how, const QString &input,
                       const QString &expected) {
            QTest::addRow("%s: %s", qPrintable(window), name)
                << window << QString::fromLatin1(how) << input << expected;
        };
        row("typed comma", "type", QStringLiteral("a,b,"), QStringLiteral("ab"));
        row("typed comma alone", "type", QStringLiteral(","), QString());
        row("typed full-width comma", "type", QStringLiteral(u"a，b"), QStringLiteral(u"a，b"));
        row("typed Japanese", "type", QStringLiteral(u"よろしく、ね"),
            QStringLiteral(u"よろしく、ね"));
        // Each ASCII comma is replaced one for one, while the full-width comma already there and
        // the line break stay as they are.
        row("pasted", "paste", QStringLiteral(u"x,y，z\n,w"), QStringLiteral(u"x，y，z\n，w"));
        row("pasted number", "paste", QStringLiteral("1,000"), QStringLiteral(u"1，000"));
        row("pasted only commas", "paste", QStringLiteral(",,,"), QStringLiteral(u"，，，"));
        row("dropped", "drop", QStringLiteral("d,r,op"), QStringLiteral(u"d，r，op"));
        row("dropped full-width", "drop", QStringLiteral(u"，"), QStringLiteral(u"，"));
        row("input method commit", "commit", QStringLiteral(u"い,ま，"),
            QStringLiteral(u"い，ま，"));
    }
}

void TestCommaFilter::commasStayOut()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    RecordingPeerSender sender;
    // Owns whichever window the row asks for, so it is deleted even when a failed check returns
    // early.
    std::unique_ptr<QWidget> owner;
    CommaFilterTextEdit *box = nullptr;
    if (window == QStringLiteral("challenge")) {
        auto *challenge = new frmChallenge(sender, {});
        owner.reset(challenge);
        box = challenge->txtSendMessage;
    } else {
        auto *letter = new frmFight(sender);
        owner.reset(letter);
        letter->cmdReadMe->click();
        box = letter->txtSendMessage;
    }
    // The unique_ptr deletes the window; deletion on close as well would free it twice.
    owner->setAttribute(Qt::WA_DeleteOnClose, false);
    // A disabled box would take no keys, and the row that types a lone comma, which expects an
    // empty text, would pass without testing anything.
    QVERIFY(box->isEnabled());
    box->setFocus();

    if (how == QStringLiteral("type"))
        Type(box, input);
    else if (how == QStringLiteral("paste"))
        Paste(box, input);
    else if (how == QStringLiteral("drop"))
        Drop(box, input);
    else
        Commit(box, input);

    QCOMPARE(box->toPlainText(), expected);
}

// With the cursor after 'a' in "ab", the paste gives "a1，2b" and leaves the cursor at 4. The typed
// comma is dropped without moving it, and 'c' lands there, giving "a1，2cb" with the cursor at 5.
void TestCommaFilter::pasteInTheMiddleKeepsTheCursor()
{
    CommaFilterTextEdit box;
    Type(&box, QStringLiteral("ab"));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(1);
    box.setTextCursor(cursor);

    Paste(&box, QStringLiteral("1,2"));
    Type(&box, QStringLiteral(",c"));

    QCOMPARE(box.toPlainText(), QStringLiteral(u"a1，2cb"));
    QCOMPARE(box.textCursor().position(), 5);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestCommaFilter)
#include "test_comma_filter.moc"
