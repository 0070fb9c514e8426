// SPDX-License-Identifier: MIT
// Names and messages from the network, as the letter, reply and challenge windows draw them:
// the literal characters, never markup laid out, never an image loaded.
#include "frm_challenge.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "lan_window_fakes.h"
#include "painted.h"
#include "peer_session.h"
#include "peer_windows_qt.h"
#include "received_letter.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

// The colour of the picture the senders point at; nothing else in the windows has it.
const QColor kPictureColour(255, 0, 255);

// The drawn text is as wide as the literal text: markup laid out would be far narrower.
bool DrawnAsLiteral(const QImage &drawn, const QFont &font, const QString &literal)
{
    // The accepted range is 90 percent of the text's advance up to two pixels over it, as the ink
    // starts and ends a little inside the advance. An expected 200 allows 180 to 202. Laid out as
    // markup, <b>BRAVO</b> would draw 5 characters instead of 12 and fall short.
    const int expected = QFontMetrics(font).horizontalAdvance(literal);
    const int ink = InkWidth(drawn);
    if (ink >= expected * 9 / 10 && ink <= expected + 2)
        return true;
    qWarning("drawn %d px wide, the literal text is %d px", ink, expected);
    return false;
}

// Returns an empty string when `times` is zero or negative.
QString Repeated(const QString &text, int times)
{
    QString all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A letter and a reply from `from`, each the only window of its kind; nullptr for both when
// either was refused or is not alone.
std::pair<frmFight *, frmResponse *> LetterAndReply(PeerWindowsQt &windows, const QString &from)
{
    // The reply is not attempted when the letter was refused. The three ones stand for answer,
    // pattern and side: an accepting reply.
    if (!windows.openLetter(from.toStdString(), "hi")
        || !windows.openReply(from.toStdString(), 1, 1, 1, "hi"))
        return {};
    const std::vector<frmFight *> letters = OpenWindows<frmFight>();
    const std::vector<frmResponse *> replies = OpenWindows<frmResponse>();
    // A window left over from an earlier test would make the count two, and the caller could then
    // be looking at the wrong one, so nothing is returned.
    if (letters.size() != 1 || replies.size() != 1)
        return {};
    return {letters[0], replies[0]};
}

// A letter and a reply from BRAVO with `message`, the reply's answer `answer`, both opened:
// their message boxes (none when either was refused).
std::vector<QPlainTextEdit *> OpenedMessages(
    PeerWindowsQt &windows, const QString &message, std::int16_t answer)
{
    std::vector<QPlainTextEdit *> boxes;
    if (!windows.openLetter("BRAVO", message.toStdString())
        || !windows.openReply("BRAVO", answer, 1, 1, message.toStdString()))
        return boxes;
    // Both kinds of window are reached through their common base class, which holds the opening
    // button and the message box. The messages are returned only after the windows were opened,
    // since the box is hidden while they are sealed.
    for (ReceivedLetterWindow *window : OpenWindows<ReceivedLetterWindow>()) {
        window->cmdReadMe->click();
        boxes.push_back(window->txtRecvMessage);
    }
    return boxes;
}

} // namespace

// Each test feeds text through PeerWindowsQt, as a message from another computer would be, and
// then examines the painted pixels and not just the stored strings. The folder and the picture are
// made once and shared by all tests.
class TestOutsideText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every data row, so each one starts with the same name for this computer.
    void init() { gstrCompName = "ALPHA"; }
    // Also runs after every data row. Windows waiting for deletion go now; otherwise the next row
    // could still find them among the open windows.
    void cleanup() { FlushDeletes(); }

    void senderLineIsDrawnAsWritten_data();
    void senderLineIsDrawnAsWritten();
    void messageIsDrawnAsWritten_data();
    void messageIsDrawnAsWritten();
    void challengeListDrawsNamesAsWritten();
    void hostileSendersAreHarmless_data();
    void hostileSendersAreHarmless();
    void senderIsOneVisibleLine_data();
    void senderIsOneVisibleLine();
    void longMessageIsCutVisibly_data();
    void longMessageIsCutVisibly();

private:
    // A markup sample for every table: the same rows for each window.
    static void addMarkupRows();
    // Passed to every PeerWindowsQt here, so the list of computers comes from the temporary folder
    // and not from the machine running the test.
    std::vector<std::string> folders() const { return {mFolder.path().toStdString()}; }

    // Removes the folder and its contents when the test object is destroyed, so it has to be a
    // member to last through all tests.
    QTemporaryDir mFolder;
    // Full path of the picture, set in initTestCase() before any test puts it into markup.
    QString mPicture;
};

void TestOutsideText::initTestCase()
{
    QVERIFY(mFolder.isValid());
    // An empty list: the challenge window opens without a query and without a box.
    QFile list(mFolder.path() + QStringLiteral("/Compname.DAT"));
    // Opening for writing creates the file; it stays empty.
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.close();
    mPicture = mFolder.path() + QStringLiteral("/p.png");
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    // The picture must really exist and be readable. If it were missing, the later checks for zero
    // pixels of its colour would pass even if a window tried to load it.
    QVERIFY(picture.save(mPicture));
}

// Declares the column as well as the rows, so a _data slot that calls it needs nothing more.
void TestOutsideText::addMarkupRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold") << QStringLiteral("<b>BRAVO</b>");
    QTest::newRow("heading and colour") << QStringLiteral("<h1><font color=red>B</font></h1>");
    // As markup this would come out as the four characters B<&>, while the literal text has 18,
    // which makes the two easy to tell apart by width.
    QTest::newRow("entities") << QStringLiteral("&#66;&lt;&amp;&gt;");
    QTest::newRow("table") << QStringLiteral("<table><tr><td>B</td></tr></table>");
}

void TestOutsideText::senderLineIsDrawnAsWritten_data()
{
    addMarkupRows();
}

// The picture row is built here and not in the table, and runs along with every markup sample.
// Sender and windows are made anew for each name, because LetterAndReply accepts only a single
// letter and a single reply.
void TestOutsideText::senderLineIsDrawnAsWritten()
{
    QFETCH(QString, text);
    const QString picture = QStringLiteral("<img src=\"%1\">B").arg(mPicture);
    for (const QString &from : {text, picture}) {
        RecordingPeerSender sender;
        PeerWindowsQt windows(sender, {}, folders());
        const auto [letter, reply] = LetterAndReply(windows, from);
        QVERIFY(letter && reply);
        const std::pair<QLabel *, QString> lines[] = {
            {letter->lblRecvInfo, QStringLiteral(u" から挑戦状が届きました")},
            {reply->lblRecvInfo, QStringLiteral(u" から返事が届きました")},
        };
        for (const auto &[label, suffix] : lines) {
            QVERIFY(QTest::qWaitForWindowExposed(label->window()));
            // A name too long for the line is cut, but what is shown of it is its characters.
            const QString literal = label->text();
            // Only the first ten characters are compared because a long name is shortened, while
            // the ending must be there in full even then.
            QVERIFY2(
                literal.startsWith(from.left(10)) && literal.endsWith(suffix), qPrintable(literal));
            // Only the label is grabbed, so the measured ink is that of this line and not of the
            // button or the window around it.
            const QImage drawn = label->grab().toImage();
            QVERIFY2(DrawnAsLiteral(drawn, label->font(), literal), qPrintable(literal));
            // The whole window is searched: not a single pixel of the picture's colour may appear
            // anywhere in it.
            QCOMPARE(PixelsOf(label->window()->grab().toImage(), kPictureColour), 0);
        }
    }
}

void TestOutsideText::messageIsDrawnAsWritten_data()
{
    addMarkupRows();
}

void TestOutsideText::messageIsDrawnAsWritten()
{
    QFETCH(QString, text);
    // The picture comes after the sample, so one message tests both the layout and the loading of
    // images.
    const QString message = text + QStringLiteral("<img src=\"%1\">").arg(mPicture);
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    // Answer 2 makes the reply a declining one; its short layout has to show the message all the
    // same.
    const std::vector<QPlainTextEdit *> opened = OpenedMessages(windows, message, 2);
    QCOMPARE(opened.size(), std::size_t(2));
    for (QPlainTextEdit *edit : opened) {
        QVERIFY(QTest::qWaitForWindowExposed(edit->window()));
        // A cursor fresh on the document stands at its start, so this rectangle gives the top and
        // height of the first line.
        const QRect line = edit->cursorRect(QTextCursor(edit->document()));
        // A strip as wide as the box and one line high, so ink from further lines does not count.
        const QImage drawn
            = edit->viewport()
                  ->grab(QRect(0, line.top(), edit->viewport()->width(), line.height()))
                  .toImage();
        // The text wraps at the box's width: the first line at least is full of characters.
        QVERIFY(InkWidth(drawn) > edit->viewport()->width() / 2);
        QCOMPARE(PixelsOf(edit->window()->grab().toImage(), kPictureColour), 0);
    }
}

void TestOutsideText::challengeListDrawsNamesAsWritten()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    const QStringList names
        = {QStringLiteral("<b>BRAVO</b>"), QStringLiteral("<font color=red>B</font>"),
            QStringLiteral("&#66;&lt;&amp;&gt;"), QStringLiteral("<img src=\"%1\">").arg(mPicture)};
    // The computers are added before the window exists, so it has to fill its list from the names
    // already collected.
    for (const QString &name : names)
        windows.addRunningComputer(name.toStdString());
    windows.showChallengeWindow();
    const std::vector<frmChallenge *> shown = OpenWindows<frmChallenge>();
    QCOMPARE(shown.size(), std::size_t(1));
    QListWidget *list = shown.front()->lstRunCompList;
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // As many entries as names: the list file is empty and contributes none, and no name may be
    // dropped or split.
    QCOMPARE(list->count(), int(names.size()));
    // The fourth name contains the path of the temporary folder, so its width differs between
    // machines and may not fit. It is covered by the pixel count at the end instead.
    for (int row = 0; row < 3; ++row) {
        const QImage drawn
            = list->viewport()->grab(list->visualItemRect(list->item(row))).toImage();
        QVERIFY2(DrawnAsLiteral(drawn, list->font(), names[row]), qPrintable(names[row]));
    }
    QCOMPARE(PixelsOf(list->window()->grab().toImage(), kPictureColour), 0);
}

void TestOutsideText::hostileSendersAreHarmless_data()
{
    // The first row is 4300 times 15 characters plus one, 64,501 in all. The other two are short:
    // here it is the nesting, or the file named, that costs, not the length.
    QTest::addColumn<QString>("text");
    // As rich text: a stack overflow in the layout, a minute of layout, a read without end.
    QTest::newRow("64 KB of nested tables")
        << Repeated(QStringLiteral("<table><tr><td>"), 4300) + QStringLiteral("X");
    QTest::newRow("20 nested tables")
        << Repeated(QStringLiteral("<table><tr><td>"), 20) + QStringLiteral("X");
    QTest::newRow("endless image") << QStringLiteral("<img src=\"/dev/zero\">X");
}

// Uses the same text as sender, message and computer name, so that all three kinds of window have
// to cope with it. The test passes only if every window opens, paints and does so without hanging.
void TestOutsideText::hostileSendersAreHarmless()
{
    QFETCH(QString, text);
    const std::string hostile = text.toStdString();
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    QVERIFY(windows.openLetter(hostile, hostile));
    QVERIFY(windows.openReply(hostile, 1, 1, 1, hostile));
    windows.addRunningComputer(hostile);
    windows.showChallengeWindow();

    std::vector<QWidget *> shown;
    for (frmFight *letter : OpenWindows<frmFight>()) {
        // The samples contain no control characters, so the start of the line must equal the start
        // of the text exactly.
        QCOMPARE(letter->lblRecvInfo->text().left(20), text.left(20));
        // Opening lays out the message box, so the long text is now drawn there too and not only
        // in the sender line.
        letter->cmdReadMe->click();
        shown.push_back(letter);
    }
    for (frmResponse *reply : OpenWindows<frmResponse>()) {
        reply->cmdReadMe->click();
        shown.push_back(reply);
    }
    for (frmChallenge *challenge : OpenWindows<frmChallenge>())
        shown.push_back(challenge);
    // One letter, one reply and one challenge window. With fewer, the loop below would pass
    // without having looked at all of them.
    QCOMPARE(shown.size(), std::size_t(3));
    for (QWidget *window : shown) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Drawn, with the text in it.
        QVERIFY(InkWidth(window->grab().toImage()) > window->width() / 2);
    }
}

void TestOutsideText::senderIsOneVisibleLine_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("shownStart"); // how the line begins
    // Kept as a QChar and added to the string at run time, because a NUL inside a C string would
    // end it.
    const QChar nul(0);
    QTest::newRow("line break") << QStringLiteral("B\r\nC") << QStringLiteral("B\\x0d\\x0aC ");
    QTest::newRow("NUL") << QStringLiteral("B") + nul + QStringLiteral("C")
                         << QStringLiteral("B\\x00C ");
    QTest::newRow("tab and delete")
        << QStringLiteral("B\tC\x7f") << QStringLiteral("B\\x09C\\x7f ");
    QTest::newRow("C1 next line") << QStringLiteral(u"B\u0085C") << QStringLiteral("B\\x85C ");
    QTest::newRow("right-to-left override")
        << QStringLiteral(u"B\u202eC") << QStringLiteral("B\\u202eC ");
    QTest::newRow("line separator") << QStringLiteral(u"B\u2028C") << QStringLiteral("B\\u2028C ");
    // From here on the names are too long to be shown whole, so the expected start has no closing
    // space; the line breaks off somewhere later.
    QTest::newRow("65,000 newlines")
        << QString(65000, QLatin1Char('\n')) << QStringLiteral("\\x0a\\x0a\\x0a");
    QTest::newRow("65,000 NULs") << QString(65000, nul) << QStringLiteral("\\x00\\x00\\x00");
    QTest::newRow("a name of 65,000 letters")
        << QString(65000, QLatin1Char('W')) << QStringLiteral("WWWWWWWWWW");
    // Just 400 characters, but each is about as wide as it is high, so the name fills the window's
    // width much sooner than its count suggests. A limit by number of characters alone would not
    // be enough.
    QTest::newRow("a name of wide letters")
        << Repeated(QStringLiteral(u"端末"), 200) << QStringLiteral(u"端末端末端末");
}

void TestOutsideText::senderIsOneVisibleLine()
{
    QFETCH(QString, from);
    QFETCH(QString, shownStart);
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    const auto [letter, reply] = LetterAndReply(windows, from);
    QVERIFY(letter && reply);
    // The reply still goes to the name as it came.
    QCOMPARE(letter->mstrConnectCompName, from.toStdString());
    const std::pair<QLabel *, QString> lines[] = {
        {letter->lblRecvInfo, QStringLiteral(u" から挑戦状が届きました")},
        {reply->lblRecvInfo, QStringLiteral(u" から返事が届きました")},
    };
    for (const auto &[label, suffix] : lines) {
        const QString shown = label->text();
        QVERIFY2(shown.startsWith(shownStart) && shown.endsWith(suffix), qPrintable(shown));
        // Goes through the shown text and refuses control characters, invisible formatting
        // characters such as U+202E, and the line separator U+2028. Each could break the line or
        // change the order in which it is read.
        for (const QChar c : shown)
            QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format
                    && c.category() != QChar::Separator_Line,
                qPrintable(shown));
        QVERIFY(QTest::qWaitForWindowExposed(label->window()));
        // Drawn as one line of its characters, inside the window.
        QVERIFY(DrawnAsLiteral(label->grab().toImage(), label->font(), shown));
        // Less than two line spacings means the label has room for one line only, so no second
        // line is hidden in it.
        QVERIFY(label->height() < 2 * QFontMetrics(label->font()).lineSpacing());
        // right() is the last column the label covers, so it has to be smaller than the window's
        // width.
        QVERIFY2(label->geometry().right() < label->window()->width(),
            qPrintable(QStringLiteral("%1 px wide").arg(label->width())));
    }
}

void TestOutsideText::longMessageIsCutVisibly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const int most = kMaxShownMessageChars;
    const QString ellipsis(QChar(0x2026));
    // A single visible character that takes two QChars, a high and a low surrogate.
    const QString smile = QStringLiteral(u"\U0001F600");
    // Exactly at the limit the message is shown whole, without an ellipsis.
    QTest::newRow("as much as is shown")
        << QString(most, QLatin1Char('x')) << QString(most, QLatin1Char('x'));
    // One character over the limit or many, the result is the same: the first
    // kMaxShownMessageChars characters and an ellipsis, one more than the limit in all.
    QTest::newRow("a datagram of one letter")
        << QString(65000, QLatin1Char('x')) << QString(most, QLatin1Char('x')) + ellipsis;
    QTest::newRow("65,000 line breaks")
        << QString(65000, QLatin1Char('\n')) << QString(most, QLatin1Char('\n')) + ellipsis;
    // The first surrogate is the last QChar within the limit and the second falls outside it. With
    // a limit of 100 they would be numbers 100 and 101. The cut must not leave half a character,
    // so both go and 99 letters remain before the ellipsis.
    QTest::newRow("a pair of surrogates at the cut") << QString(most - 1, QLatin1Char('x')) + smile
            + QStringLiteral("tail") << QString(most - 1, QLatin1Char('x')) + ellipsis;
}

void TestOutsideText::longMessageIsCutVisibly()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    // Answer 1 opens the accepting reply, so the message is checked in the tall layout here.
    const std::vector<QPlainTextEdit *> boxes = OpenedMessages(windows, message, 1);
    QCOMPARE(boxes.size(), std::size_t(2));
    for (QPlainTextEdit *box : boxes) {
        QCOMPARE(box->toPlainText(), shown);
        QVERIFY(QTest::qWaitForWindowExposed(box->window()));
        // In the row of line breaks the visible lines are empty, so there is no ink to look for;
        // the comparison of the text has to do.
        if (!shown.startsWith(QLatin1Char('\n')))
            QVERIFY(InkWidth(box->viewport()->grab().toImage()) > 0);
    }
}

QTEST_MAIN(TestOutsideText)
#include "test_outside_text.moc"
