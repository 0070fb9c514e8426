// SPDX-License-Identifier: MIT
// The windows received messages open: the challenge window loaded unseen, the letter and reply
// windows with their fields, the limits on open windows, the banner.
#include "frm_challenge.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "lan_window_fakes.h"
#include "peer_session.h"
#include "peer_windows_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

namespace {

// Row texts from top to bottom with duplicates kept, so comparing the result with a list also
// checks the order and number of rows.
QStringList Entries(const frmChallenge *window)
{
    QStringList entries;
    for (int i = 0; i < window->lstRunCompList->count(); ++i)
        entries << window->lstRunCompList->item(i)->text();
    return entries;
}

// The open letter window from `from` carrying `message`, or nullptr.
frmFight *LetterFrom(const std::string &from, const QString &message)
{
    // Sender and text must both match, because one sender may have several letters open. The
    // windows are looked up afresh on each call, so the polling macros can repeat this until a
    // delayed letter appears.
    for (frmFight *letter : OpenWindows<frmFight>()) {
        if (letter->mstrConnectCompName == from && letter->txtRecvMessage->toPlainText() == message)
            return letter;
    }
    return nullptr;
}

} // namespace

// Each test builds its own PeerWindowsQt over a recording sender and the folder that init() fills,
// then drives it as incoming messages or the player would. Results are read from the real widgets
// and from what the sender recorded. Closed windows may still await deletion, so tests call
// FlushDeletes() before checking that an object is gone or what remains open.
class TestPeerWindowsQt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every data row.
    void init();
    void runningWhileClosedLoadsTheWindowUnseen();
    void everyAnswerIsListedAndCounted();
    void challengeWindowOpensOnceAndStartsAfreshAfterClosing();
    void letterCarriesTheChallenge();
    void eachLetterRepliesToItsOwnChallenger();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row.
    void replyCarriesTheAnswer_data();
    void replyCarriesTheAnswer();
    void replyOutsideTheOptionsIsRefused_data();
    void replyOutsideTheOptionsIsRefused();
    void latestLetterGetsThroughHoweverManyCameFirst_data();
    void latestLetterGetsThroughHoweverManyCameFirst();
    void burstOfLettersMakesFewWindows();
    void aStrangersTrickleNeverClosesAnotherSendersLetter();
    void openedLettersAreNeverTakenAway();
    void openRepliesAreLimited();
    void bannerIsShownThroughTheGivenCall();
    void windowsDoNotOutliveTheirOwner();
    void ownerGoneWhileTheMissingFileBoxIsUp_data();
    void ownerGoneWhileTheMissingFileBoxIsUp();

private:
    // One folder serves the whole run, so whatever a test needs in it has to be written again by
    // init().
    QTemporaryDir mFolder;
    std::vector<std::string> folders() const { return {mFolder.path().toStdString()}; }
};

void TestPeerWindowsQt::init()
{
    gstrCompName = "ALPHA";
    QFile file(mFolder.path() + QStringLiteral("/Compname.DAT"));
    // Truncate drops earlier content, so the file holds exactly the two names below. If this check
    // fails, Qt Test does not run the test itself.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The run-check counts in the tests rest on these two names: one discovery records two checks,
    // a second brings the total to four. The file is closed when init() returns, so the text is on
    // disk before the test starts.
    file.write("BRAVO\r\nCHARLIE\r\n");
}

void TestPeerWindowsQt::runningWhileClosedLoadsTheWindowUnseen()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    QVERIFY(!windows.challengeWindow());

    // An answer arriving with no window open has to create one to hold the entry, yet must not
    // show it.
    windows.addRunningComputer("DELTA");

    frmChallenge *loaded = windows.challengeWindow();
    QVERIFY(loaded);
    QVERIFY(!loaded->isVisible());
    QCOMPARE(Entries(loaded), QStringList {QStringLiteral("DELTA")});
    QCOMPARE(loaded->lblUserNum->text(), QStringLiteral(u"ユーザ数：1"));
    QVERIFY(sender.runChecks.empty()); // not activated yet

    windows.showChallengeWindow();
    // Discovery is tied to activation, not to loading, so the run checks can be expected only
    // after this wait.
    QVERIFY(WaitActive(loaded));

    QCOMPARE(windows.challengeWindow(), loaded);
    QCOMPARE(sender.runChecks, (std::vector<std::string> {"BRAVO", "CHARLIE"}));
    // The first activation's discovery keeps the earlier entry.
    windows.addRunningComputer("BRAVO");
    // New answers go below older ones. Had the first activation cleared the list, DELTA would be
    // missing and the count would be 1.
    QCOMPARE(Entries(loaded), (QStringList {QStringLiteral("DELTA"), QStringLiteral("BRAVO")}));
    QCOMPARE(loaded->lblUserNum->text(), QStringLiteral(u"ユーザ数：2"));
}

void TestPeerWindowsQt::everyAnswerIsListedAndCounted()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    windows.showChallengeWindow();
    QVERIFY(WaitActive(windows.challengeWindow()));

    windows.addRunningComputer("BRAVO");
    windows.addRunningComputer("端末２");
    // A repeated name is deliberate: it gets a row of its own, so the count below is 3 and not 2.
    windows.addRunningComputer("BRAVO");

    const frmChallenge *window = windows.challengeWindow();
    QCOMPARE(Entries(window),
        (QStringList {
            QStringLiteral("BRAVO"), QStringLiteral(u"端末２"), QStringLiteral("BRAVO")}));
    QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数：3"));
}

void TestPeerWindowsQt::challengeWindowOpensOnceAndStartsAfreshAfterClosing()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    windows.showChallengeWindow();
    // The window is destroyed later in this test. A QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<frmChallenge> first = windows.challengeWindow();
    QVERIFY(WaitActive(first));
    windows.addRunningComputer("BRAVO");
    // Taking the activation away makes the next show activate the window a second time, which must
    // not start another discovery.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(WaitActive(&other));

    windows.showChallengeWindow();
    QVERIFY(WaitActive(first));

    QCOMPARE(windows.challengeWindow(), first.data());
    QCOMPARE(OpenWindows<frmChallenge>().size(), std::size_t(1));
    QCOMPARE(sender.runChecks.size(), std::size_t(2)); // one discovery only

    QVERIFY(first->close());
    // The owner has to forget the window as soon as it closes, before the object is deleted.
    // Otherwise the next show could reach for a window on its way out.
    QVERIFY(!windows.challengeWindow());
    FlushDeletes();
    QVERIFY(first.isNull());

    windows.showChallengeWindow();
    frmChallenge *second = windows.challengeWindow();
    QVERIFY(WaitActive(second));
    QCOMPARE(second->lstRunCompList->count(), 0);
    // Until the first answer arrives the label carries no number, not even a zero.
    QCOMPARE(second->lblUserNum->text(), QStringLiteral(u"ユーザ数"));
    // Two checks from the first window plus two from the second: a reopened window runs its own
    // discovery.
    QCOMPARE(sender.runChecks.size(), std::size_t(4));
}

void TestPeerWindowsQt::letterCarriesTheChallenge()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());

    QVERIFY(windows.openLetter("BRAVO", "勝負だ\nよろしく"));

    const std::vector<frmFight *> letters = OpenWindows<frmFight>();
    QCOMPARE(letters.size(), std::size_t(1));
    frmFight *letter = letters.front();
    QCOMPARE(letter->mstrConnectCompName, std::string("BRAVO"));
    QCOMPARE(letter->lblRecvInfo->text(), QStringLiteral(u"BRAVO から挑戦状が届きました"));
    QCOMPARE(letter->txtRecvMessage->toPlainText(), QStringLiteral(u"勝負だ\nよろしく"));
    QCOMPARE(letter->windowModality(), Qt::NonModal);
    // isHidden() reads the button's own hidden flag, so the answer does not depend on whether its
    // parents are on screen.
    QVERIFY(!letter->cmdReadMe->isHidden()); // sealed
    QVERIFY(sender.responses.empty());
}

void TestPeerWindowsQt::eachLetterRepliesToItsOwnChallenger()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    // CHARLIE's letter sits between two from BRAVO, so a reply sent to the first or the latest
    // challenger would show up as the wrong name.
    QVERIFY(windows.openLetter("BRAVO", "first"));
    QVERIFY(windows.openLetter("CHARLIE", "second"));
    QVERIFY(windows.openLetter("BRAVO", "third"));
    QCOMPARE(int(OpenWindows<frmFight>().size()), 3);

    for (frmFight *letter : OpenWindows<frmFight>()) {
        if (letter->txtRecvMessage->toPlainText() == QStringLiteral("second")) {
            // The letter is still sealed, so it is opened first and answered second.
            QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);
            QTest::mouseClick(letter->cmdConnect, Qt::LeftButton);
        }
    }

    QCOMPARE(sender.responses.size(), std::size_t(1));
    QCOMPARE(sender.responses.front().challenger, std::string("CHARLIE"));
    // The answered letter stops counting at once, 3 - 1 = 2, and the same number must hold after
    // the pending deletes have run.
    QCOMPARE(int(OpenWindows<frmFight>().size()), 2);
    FlushDeletes();
    QCOMPARE(OpenWindows<frmFight>().size(), std::size_t(2));
}

void TestPeerWindowsQt::replyCarriesTheAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("pattern");
    // The side is the peer's own: 1 means the peer moves first, so the reader is 後手; 2 makes the
    // reader 先手.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("readersSide");
    QTest::addColumn<int>("openedHeight");

    QTest::newRow("accepted, peer moves first: reader is gote")
        << 1 << 3 << 1 << QStringLiteral(u"後手") << 323;
    QTest::newRow("accepted, peer moves second: reader is sente")
        << 1 << 1 << 2 << QStringLiteral(u"先手") << 323;
    // A refusal still carries a pattern and a side, and both are filled in. Only the check mark
    // and the opened height differ, 183 instead of 323.
    QTest::newRow("declined opens the short layout")
        << 2 << 4 << 1 << QStringLiteral(u"後手") << 183;
}

void TestPeerWindowsQt::replyCarriesTheAnswer()
{
    QFETCH(int, answer);
    QFETCH(int, pattern);
    QFETCH(int, side);
    QFETCH(QString, readersSide);
    QFETCH(int, openedHeight);
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());

    QVERIFY(windows.openReply(
        "BRAVO", std::int16_t(answer), std::int16_t(pattern), std::int16_t(side), "望むところ"));

    const std::vector<frmResponse *> replies = OpenWindows<frmResponse>();
    QCOMPARE(replies.size(), std::size_t(1));
    frmResponse *reply = replies.front();
    QCOMPARE(reply->lblRecvInfo->text(), QStringLiteral(u"BRAVO から返事が届きました"));
    QCOMPARE(reply->chkFightCheck->isChecked(), answer == 1);
    QCOMPARE(reply->txtRecvMessage->toPlainText(), QStringLiteral(u"望むところ"));
    // Every button is checked, not just the chosen one: with pattern 3, button 3 must be on and 1,
    // 2 and 4 off.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(reply->optBoardPattern(i)->isChecked(), i == pattern);
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(reply->optSenteGote(i)->isChecked(), i == side);
    QCOMPARE(reply->lblSenteGote(side)->text(), readersSide);
    QCOMPARE(reply->windowModality(), Qt::NonModal);

    // The height depends on the answer only once the reply is opened, so it is measured after this
    // click.
    QTest::mouseClick(reply->cmdReadMe, Qt::LeftButton);
    QCOMPARE(reply->height(), openedHeight);
}

void TestPeerWindowsQt::replyOutsideTheOptionsIsRefused_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("side");
    // Each row has one value out of range and the other valid, so a refusal can be traced to that
    // one value.
    QTest::newRow("pattern 0") << 0 << 1;
    // The sum is taken before <<, so this row holds kPatternCount + 1 and then side 1.
    QTest::newRow("pattern past the last") << kPatternCount + 1 << 1;
    QTest::newRow("side 0") << 1 << 0;
    QTest::newRow("side 3") << 1 << 3;
    QTest::newRow("negative pattern") << -1 << 2;
}

void TestPeerWindowsQt::replyOutsideTheOptionsIsRefused()
{
    QFETCH(int, pattern);
    QFETCH(int, side);
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());

    QVERIFY(!windows.openReply("BRAVO", 1, std::int16_t(pattern), std::int16_t(side), ""));

    QVERIFY(OpenWindows<frmResponse>().empty());
}

void TestPeerWindowsQt::latestLetterGetsThroughHoweverManyCameFirst_data()
{
    QTest::addColumn<int>("strangers");
    // The smallest case in which the last letter finds every sealed place taken and one has to
    // give way.
    QTest::newRow("as many as the sealed letters kept") << PeerWindowsQt::kMaxSealedLetters;
    QTest::newRow("as many as the windows") << PeerWindowsQt::kMaxLetterWindows;
    QTest::newRow("a flood") << 500;
}

void TestPeerWindowsQt::latestLetterGetsThroughHoweverManyCameFirst()
{
    QFETCH(int, strangers);
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    for (int i = 0; i < strangers; ++i)
        QVERIFY(windows.openLetter("stranger-" + std::to_string(i), "junk"));

    QVERIFY(windows.openLetter("BRAVO", "勝負だ"));
    // True from openLetter() means the letter was accepted, not that its window is up. It may wait
    // its turn, hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(LetterFrom("BRAVO", QStringLiteral(u"勝負だ")), 20000);
    FlushDeletes();

    const std::vector<frmFight *> letters = OpenWindows<frmFight>();
    // With a limit of 4, both 4 and 500 strangers leave 4 windows: min(5, 4) and min(501, 4).
    QCOMPARE(int(letters.size()), std::min(strangers + 1, PeerWindowsQt::kMaxSealedLetters));
    QCOMPARE(int(OpenWindows<frmFight>().size()), int(letters.size()));
    QVERIFY(sender.responses.empty()); // a letter that gave way sent nothing
}

void TestPeerWindowsQt::burstOfLettersMakesFewWindows()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    // Deletes are held back, so no window's address is taken again by a later one.
    std::set<frmFight *> made;
    // The loop never returns to the event loop, so letters past the limit can only wait. All 500
    // calls still succeed.
    for (int i = 0; i < 500; ++i) {
        QVERIFY(windows.openLetter("stranger-" + std::to_string(i), "junk"));
        for (frmFight *letter : OpenWindows<frmFight>())
            made.insert(letter);
    }
    QCOMPARE(int(made.size()), PeerWindowsQt::kMaxSealedLetters);

    // The newest of those that waited follow, one at a time.
    QTRY_VERIFY_WITH_TIMEOUT(LetterFrom("stranger-499", QStringLiteral("junk")), 20000);
    FlushDeletes();
    QStringList shown;
    for (frmFight *letter : OpenWindows<frmFight>())
        shown << QString::fromStdString(letter->mstrConnectCompName);
    // The order of OpenWindows() is not relied on. Sorting as text works here because the expected
    // numbers all have three digits.
    shown.sort();
    QCOMPARE(shown,
        (QStringList {QStringLiteral("stranger-496"), QStringLiteral("stranger-497"),
            QStringLiteral("stranger-498"), QStringLiteral("stranger-499")}));
}

void TestPeerWindowsQt::aStrangersTrickleNeverClosesAnotherSendersLetter()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    // The third argument tells senders apart here. The stranger's letters change their name every
    // time but keep the same third value.
    QVERIFY(windows.openLetter("BRAVO", "勝負だ", "10.0.0.2"));
    QTRY_VERIFY_WITH_TIMEOUT(LetterFrom("BRAVO", QStringLiteral(u"勝負だ")), 20000);
    const QPointer<frmFight> real = LetterFrom("BRAVO", QStringLiteral(u"勝負だ"));
    // One stranger's letters under ever new names, faster and longer than the windows pace.
    for (int i = 0; i < 4 * PeerWindowsQt::kMaxLetterWindows; ++i) {
        QVERIFY(windows.openLetter("stranger-" + std::to_string(i), "junk", "10.0.0.66"));
        // Eight letters come for each interval waited. The waits also let the event loop run, so
        // waiting letters get their chance to replace sealed ones.
        if (i % 8 == 7)
            QTest::qWait(PeerWindowsQt::kLetterIntervalMs);
    }
    const std::string last = "stranger-" + std::to_string(4 * PeerWindowsQt::kMaxLetterWindows - 1);
    QTRY_VERIFY_WITH_TIMEOUT(LetterFrom(last, QStringLiteral("junk")), 20000);
    FlushDeletes();
    // A QPointer that is still set after the deletes shows this is the same window, not a new one
    // with the same text.
    QVERIFY(real);
    QVERIFY(real->isVisible());
    QVERIFY(real->isSealed());
    // BRAVO's letter counts towards the limit, so the stranger ends up with one place fewer than
    // kMaxSealedLetters.
    QCOMPARE(int(OpenWindows<frmFight>().size()), PeerWindowsQt::kMaxSealedLetters);
    QVERIFY(sender.responses.empty());
}

void TestPeerWindowsQt::openedLettersAreNeverTakenAway()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    std::vector<QPointer<frmFight>> opened;
    // Leaves exactly one window free for the strangers to compete for.
    for (int i = 0; i < PeerWindowsQt::kMaxLetterWindows - 1; ++i) {
        QVERIFY(windows.openLetter("BRAVO", std::to_string(i)));
        // Each letter must be on screen before it can be opened, and opening it here means no two
        // of these letters are sealed at once.
        QTRY_VERIFY_WITH_TIMEOUT(LetterFrom("BRAVO", QString::number(i)), 20000);
        frmFight *letter = LetterFrom("BRAVO", QString::number(i));
        QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);
        opened.emplace_back(letter);
    }
    for (int i = 0; i < 50; ++i)
        QVERIFY(windows.openLetter("stranger-" + std::to_string(i), "junk"));
    QTRY_VERIFY_WITH_TIMEOUT(LetterFrom("stranger-49", QStringLiteral("junk")), 20000);
    FlushDeletes();
    for (const QPointer<frmFight> &letter : opened) {
        QVERIFY(letter);
        QVERIFY(letter->isVisible());
    }
    QCOMPARE(int(OpenWindows<frmFight>().size()), PeerWindowsQt::kMaxLetterWindows);

    // The last window opened too: all are the player's, so a new letter finds no room.
    QTest::mouseClick(LetterFrom("stranger-49", QStringLiteral("junk"))->cmdReadMe, Qt::LeftButton);
    // False means the letter is dropped, not queued: the last check of this test finds that it
    // never appears, even after room is made.
    QVERIFY(!windows.openLetter("CHARLIE", "no room"));
    QCOMPARE(int(OpenWindows<frmFight>().size()), PeerWindowsQt::kMaxLetterWindows);
    // Closing one opened letter frees its place immediately, without waiting for the object to be
    // deleted.
    QVERIFY(opened.front()->close());
    QVERIFY(windows.openLetter("CHARLIE", "room again"));
    QTRY_VERIFY_WITH_TIMEOUT(LetterFrom("CHARLIE", QStringLiteral("room again")), 20000);
    FlushDeletes();
    QCOMPARE(OpenWindows<frmFight>().size(), std::size_t(PeerWindowsQt::kMaxLetterWindows));
    QVERIFY(!LetterFrom("CHARLIE", QStringLiteral("no room")));
}

void TestPeerWindowsQt::openRepliesAreLimited()
{
    RecordingPeerSender sender;
    PeerWindowsQt windows(sender, {}, folders());
    for (int i = 0; i < PeerWindowsQt::kMaxReplyWindows; ++i)
        QVERIFY(windows.openReply("BRAVO", 1, 1, 1, std::to_string(i)));
    QCOMPARE(PeerWindowsQt::kMaxReplyWindows, 16);

    QVERIFY(!windows.openReply("BRAVO", 1, 1, 1, "one too many"));
    // Letters have a limit of their own, so a full set of replies does not keep one out.
    QVERIFY(windows.openLetter("BRAVO", ""));

    frmResponse *reply = OpenWindows<frmResponse>().front();
    QTest::mouseClick(reply->cmdReadMe, Qt::LeftButton);
    QTest::mouseClick(reply->cmdOk, Qt::LeftButton);
    // One reply dismissed makes room for exactly one more; the call after this is refused again.
    QVERIFY(windows.openReply("BRAVO", 1, 1, 1, "room again"));
    QVERIFY(!windows.openReply("BRAVO", 1, 1, 1, "full again"));
}

void TestPeerWindowsQt::bannerIsShownThroughTheGivenCall()
{
    RecordingPeerSender sender;
    int shown = 0;
    PeerWindowsQt windows(
        sender, [&shown] { ++shown; }, folders());
    windows.showMatchBanner();
    windows.showMatchBanner();
    QCOMPARE(shown, 2);

    // The banner call is an empty std::function here. Invoking one throws std::bad_function_call,
    // so it has to be tested before use.
    PeerWindowsQt withoutBanner(sender, {}, folders());
    withoutBanner.showMatchBanner(); // nothing to call: no crash
}

void TestPeerWindowsQt::windowsDoNotOutliveTheirOwner()
{
    RecordingPeerSender sender;
    QPointer<frmFight> letter;
    QPointer<frmResponse> reply;
    QPointer<frmChallenge> challenge;
    {
        PeerWindowsQt windows(sender, {}, folders());
        // Loads the challenge window without showing it, so the cleanup is also checked for a
        // window that was never visible.
        windows.addRunningComputer("BRAVO");
        QVERIFY(windows.openLetter("BRAVO", ""));
        QVERIFY(windows.openReply("BRAVO", 1, 1, 1, ""));
        letter = OpenWindows<frmFight>().front();
        reply = OpenWindows<frmResponse>().front();
        challenge = windows.challengeWindow();
    }
    // No FlushDeletes() comes first: the windows must be gone when the owner's destructor returns,
    // not at some later turn of the event loop.
    QVERIFY(letter.isNull());
    QVERIFY(reply.isNull());
    QVERIFY(challenge.isNull());
}

void TestPeerWindowsQt::ownerGoneWhileTheMissingFileBoxIsUp_data()
{
    QTest::addColumn<bool>("atUpdate");
    QTest::newRow("first activation") << false;
    QTest::newRow("update") << true;
}

void TestPeerWindowsQt::ownerGoneWhileTheMissingFileBoxIsUp()
{
    QFETCH(bool, atUpdate);
    // A folder of its own, because init() puts a Compname.DAT in the shared one and the first row
    // needs it absent.
    QTemporaryDir folder;
    if (atUpdate) {
        // An empty file is enough to get past the first activation without a box. It is removed
        // later, so the box comes from the update instead.
        QFile file(folder.path() + QStringLiteral("/Compname.DAT"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RecordingPeerSender sender;
    // Held by pointer so that the callback can destroy the owner while the box is still running.
    auto windows = std::make_unique<PeerWindowsQt>(
        sender, std::function<void()>(), std::vector<std::string> {folder.path().toStdString()});
    windows->showChallengeWindow();
    QPointer<frmChallenge> challenge = windows->challengeWindow();
    MessageBoxWatcher boxes;
    // Set before anything below runs the event loop, so the box of the first activation cannot
    // appear unwatched.
    boxes.onShown = [&](QMessageBox *) { windows.reset(); }; // the program ends under the box
    if (atUpdate) {
        QVERIFY(WaitActive(challenge));
        QVERIFY(QFile::remove(folder.path() + QStringLiteral("/Compname.DAT")));
        QTest::mouseClick(challenge->cmdListUpdate, Qt::LeftButton);
    }

    // In the first-activation row this polling is what lets the window activate and the box
    // appear.
    QTRY_VERIFY(!windows);
    FlushDeletes();

    // Code that resumes after the box closes finds its window gone. It must neither use it nor
    // raise a second box.
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QVERIFY(challenge.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPeerWindowsQt)
#include "test_peer_windows_qt.moc"
