// SPDX-License-Identifier: MIT
// A challenge or reply never grows past one datagram: the text box keeps what fits, counted in
// the wire's bytes of the whole message, and the hint beside it is drawn when text was cut.
#include "comma_filter.h"
#include "frm_challenge.h"
#include "frm_fight.h"
#include "lan_window_fakes.h"
#include "painted.h"
#include "peer_message.h"
#include "peer_session.h"
#include "peer_text.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The largest IPv4 packet, 65,535 bytes, less 20 for the IP header and 8 for the UDP header.
constexpr qsizetype kDatagramBytes = 65507; // an IPv4 UDP datagram at most

// 105,000 bytes in UTF-8, 70,000 in EUC-JP or Shift-JIS: too long in any locale.
const QString kTooLongKana(35000, QChar(0x3042));

// Measures the message after encoding, since its number of characters says little about its size:
// one kana is three bytes in UTF-8 but two in EUC-JP.
qsizetype WireBytes(const std::string &message)
{
    return EncodePeerText(QString::fromStdString(message)).size();
}

// Whether `window` shows ink where the hint lies.
bool HintDrawn(QWidget *window)
{
    auto *hint = window->findChild<QLabel *>(QStringLiteral("lblTooLong"));
    if (!hint)
        return false;
    // Looks at the rendered pixels instead of the label's visible flag, so a label that is visible
    // but has nothing painted does not count as drawn.
    return Darkest(window->grab().toImage(), hint->geometry()) < 128;
}

} // namespace

class TestDatagramLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The computer's own name is a global and part of the message being measured; it must match
    // the "ALPHA" that the test puts into its own formatted copies.
    void init() { gstrCompName = "ALPHA"; }
    // Destroys windows that closed themselves during a test before the next one starts.
    void cleanup() { FlushDeletes(); }
    void boxKeepsWhatFits_data();
    void boxKeepsWhatFits();
    void challengeToALongerNameIsHeldBack();

private:
    QTemporaryDir mFolder;
};

// Leaves an empty Compname.DAT in the shared folder. The challenge window looks for it when
// activated; with the file there it has no name to query and no reason to close with the
// missing-file box.
void TestDatagramLimit::initTestCase()
{
    QFile list(mFolder.path() + QStringLiteral("/Compname.DAT"));
    QVERIFY(list.open(QIODevice::WriteOnly));
}

void TestDatagramLimit::boxKeepsWhatFits_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    for (const char *window : {"challenge", "letter"}) {
        const QString w = QString::fromLatin1(window);
        QTest::addRow("%s: pasted", window) << w << QStringLiteral("paste") << kTooLongKana;
        QTest::addRow("%s: committed", window) << w << QStringLiteral("commit") << kTooLongKana;
        // The commas are one byte each when pasted but grow when they become full-width. In UTF-8
        // they take three bytes, so fewer than 21,836 of them can fit, and the limit has to be
        // applied after the replacement.
        QTest::addRow("%s: pasted, with commas", window)
            << w << QStringLiteral("paste") << QString(70000, QLatin1Char(','));
        // One-byte letters can fill the datagram to its last byte, so each Backspace later frees
        // room for exactly one more letter.
        QTest::addRow("%s: typed at the end", window)
            << w << QStringLiteral("type") << QString(70000, QLatin1Char('a'));
    }
}

void TestDatagramLimit::boxKeepsWhatFits()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, input);
    RecordingPeerSender sender;
    QWidget *shown = nullptr;
    CommaFilterTextEdit *box = nullptr;
    QPushButton *send = nullptr;
    // Builds the complete message around a text, names included, as the test's own measure of what
    // the box may hold.
    std::function<std::string(const std::string &)> whole;
    if (window == QStringLiteral("challenge")) {
        auto *challenge = new frmChallenge(sender, {mFolder.path().toStdString()});
        challenge->addRunningComputer(QStringLiteral("BRAVO"));
        // The recipient's name takes up room in the message, so it is chosen before the text goes
        // in.
        challenge->lstRunCompList->setCurrentRow(0);
        shown = challenge;
        box = challenge->txtSendMessage;
        send = challenge->cmdConnect;
        whole = [](const std::string &text) { return FormatChallenger("BRAVO", "ALPHA", text); };
    } else {
        auto *letter = new frmFight(sender);
        letter->mstrConnectCompName = "BRAVO";
        letter->cmdReadMe->click();
        shown = letter;
        box = letter->txtSendMessage;
        send = letter->cmdConnect;
        whole = [](const std::string &text) {
            return FormatResponse("BRAVO", "ALPHA", 1, 1, 1, text);
        };
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    box->setFocus();
    // Checked before any text goes in, so that a hint seen later can only come from the cut.
    QVERIFY(!HintDrawn(shown));

    // The "type" row also starts with a paste, which fills the box to the limit; the keystrokes
    // that follow then work right at the edge.
    if (how == QStringLiteral("commit")) {
        Commit(box, input);
    } else {
        Paste(box, input);
    }
    if (how == QStringLiteral("type")) {
        // Room for two more letters, then three typed: the third stays out.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(!HintDrawn(shown));
        QTest::keyClicks(box, QStringLiteral("xyz"));
    }
    const QString kept = box->toPlainText();
    const std::string keptWire = whole(kept.toStdString());
    QVERIFY(WireBytes(keptWire) <= kDatagramBytes);
    // Nothing more of the input would have fitted.
    const QString oneMore = kept + WithFullWidthCommas(input.left(1));
    // Together with the check above this pins the cut to the exact place: the kept text fits, and
    // one more character of the input, converted as the box would do it, does not.
    QVERIFY(WireBytes(whole(oneMore.toStdString())) > kDatagramBytes);
    // In the typed row the last two letters were replaced by 'x' and 'y', so the text is no longer
    // a prefix of the input. In the other rows it must be one, and commas convert one for one, so
    // the lengths can be compared directly.
    if (how == QStringLiteral("type"))
        QVERIFY(kept.endsWith(QStringLiteral("axy")));
    else
        QCOMPARE(kept, WithFullWidthCommas(input.left(kept.size())));
    QVERIFY(HintDrawn(shown));

    // What is kept is what goes out.
    send->click();
    // Just one of the two lists is filled, depending on the window; no challenge means that the
    // letter sent a response.
    const std::string sent = sender.challenges.empty() ? sender.responses.front().message
                                                       : sender.challenges.front().message;
    QCOMPARE(QString::fromStdString(sent), kept);
}

void TestDatagramLimit::challengeToALongerNameIsHeldBack()
{
    RecordingPeerSender sender;
    // The window deletes itself after a successful send; the QPointer then turns null instead of
    // dangling.
    QPointer<frmChallenge> window = new frmChallenge(sender, {mFolder.path().toStdString()});
    window->addRunningComputer(QStringLiteral("B"));
    // Choosing this name instead of "B" makes the message 29,999 bytes longer, far more than the
    // one character removed below makes room for.
    window->addRunningComputer(QString(30000, QLatin1Char('N')));
    window->lstRunCompList->setCurrentRow(0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Paste(window->txtSendMessage, kTooLongKana);
    QVERIFY(HintDrawn(window));
    // Removing one character clears the hint, so its return further down must come from the
    // refused send.
    QTest::keyClick(window->txtSendMessage, Qt::Key_Backspace);
    QVERIFY(!HintDrawn(window));

    // Chosen after the message was written: the letter to it would not fit, so it stays here.
    window->lstRunCompList->setCurrentRow(1);
    window->cmdConnect->click();
    QVERIFY(sender.challenges.empty());
    QVERIFY(!window.isNull() && window->isVisible());
    QVERIFY(HintDrawn(window));

    window->lstRunCompList->setCurrentRow(0);
    // The same text still fits the short name. A count of one also shows that the refused click
    // sent nothing.
    window->cmdConnect->click();
    QCOMPARE(sender.challenges.size(), std::size_t(1));
    QCOMPARE(sender.challenges.front().name, std::string("B"));
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TestDatagramLimit)
#include "test_datagram_limit.moc"
