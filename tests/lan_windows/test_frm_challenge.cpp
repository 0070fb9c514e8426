// SPDX-License-Identifier: MIT
// The challenge window: discovery from Compname.DAT, the missing-file boxes, "更新" and "送る".
#include "comma_filter.h"
#include "found_computers.h"
#include "frm_challenge.h"
#include "lan_window_fakes.h"
#include "peer_session.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <unistd.h>

#include <clocale>

using Names = std::vector<std::string>;
// Makes the vector storable in a QVariant, which addColumn<Names>() and QFETCH(Names, ...) rely
// on. The macro has to stand at global scope and ahead of the first use of the type.
Q_DECLARE_METATYPE(Names)

namespace {

// Creates or truncates Compname.DAT in the folder and reports whether all bytes were taken. With
// empty bytes, write() returns 0, which equals size(), so the result is an existing but empty
// file. Several tests want just that: a source is present, yet it names nobody.
bool WriteCompname(const QString &folder, const QByteArray &bytes)
{
    QFile file(folder + QStringLiteral("/Compname.DAT"));
    // The buffered bytes reach the disk when the QFile is destroyed on return, so a caller may
    // open the file right afterwards.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Shows the window and waits until its first activation has been handled.
bool ShowAndActivate(QWidget *window)
{
    // The raw pointer has to outlive the wait. Tests in which the window deletes itself during its
    // first activation therefore call show() and activateWindow() themselves and watch a QPointer
    // instead.
    window->show();
    window->activateWindow();
    return WaitActive(window);
}

} // namespace

// Each test drives a real window with a recording sender in place of the network and, where the
// file matters, a temporary folder. Answers from other computers are imitated by calling
// addRunningComputer() directly. The windows are mostly created with new and held by a QPointer,
// since a closing window deletes itself: the pointer turning null is how a test sees that it has
// gone. A QPointer owns nothing, so a test that leaves its window open deletes it at the end.
class TestFrmChallenge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test and each data row. The value is this computer's own name, which
    // discovery has to leave out, so the expected lists below depend on its exact spelling.
    void init() { gstrCompName = "ALPHA"; }

    // Qt Test pairs a slot with the one of the same name plus "_data": that one fills the table,
    // then the test runs once per row. Renaming one of the two without the other breaks the pair.
    void discoveryQueriesEveryListedName_data();
    void discoveryQueriesEveryListedName();
    void missingOrUnreadableFileClosesTheWindow_data();
    void missingOrUnreadableFileClosesTheWindow();
    void fileIsTakenFromTheFirstFolderThatHasOne();
    void defaultFoldersAreProgramThenConfig();
    void hourglassDuringTheRun();
    void discoveryRunsAtTheFirstActivationOnly();
    void updateEmptiesTheListAndKeepsTheCount();
    void updateWithTheFileGoneShowsTheShortText();
    void aLookAlikeNameIsShownSoThatItDiffers();
    void aComputerThatQuitsLeavesTheList();
    void twoComputersOfOneNameAreTold();
    void theUnansweredAreAskedAgainAndANoneIsSaid();
    void foundComputersAreAskedAfterTheFile_data();
    void foundComputersAreAskedAfterTheFile();
    void noFileBoxOnlyWithoutEitherSource_data();
    void noFileBoxOnlyWithoutEitherSource();
    void computersFoundLaterAreAskedOncePerRun();
    void updateWithNeitherSourceLeftShowsTheShortText();
    void sendChallenge_data();
    void sendChallenge();
    void escapeClosesWithoutSending_data();
    void escapeClosesWithoutSending();
    void layoutAndTabOrder();
    void tabInTheMessageMovesOnToSend();
};

// setlocale() returns null if the locale is not installed. The check then fails here, and Qt Test
// skips the remaining tests instead of running them with wrongly read names. The call must come
// after the application object is created, because on Unix that sets the locale from the
// environment; initTestCase() runs late enough.
void TestFrmChallenge::initTestCase()
{
    // The names below are UTF-8 or Shift-JIS bytes, read as such in a UTF-8 locale; reading in
    // another locale is checked with the peer text.
    QVERIFY(std::setlocale(LC_ALL, "C.UTF-8"));
}

void TestFrmChallenge::discoveryQueriesEveryListedName_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Names>("queried");

    // A line end closes a name and does not open another: the file ends in "\r\n", yet no empty
    // third name is expected.
    QTest::newRow("own name skipped")
        << QByteArray("BRAVO\r\nALPHA\r\nCHARLIE\r\n") << Names {"BRAVO", "CHARLIE"};
    // The own name is matched exactly, case included. With "ALPHA" as the own name, both "alpha"
    // and "Alpha" count as other computers.
    QTest::newRow("own name in other case is queried")
        << QByteArray("alpha\r\nAlpha\r\n") << Names {"alpha", "Alpha"};
    QTest::newRow("duplicates queried twice")
        << QByteArray("BRAVO\r\nBRAVO\r\n") << Names {"BRAVO", "BRAVO"};
    // Only a blank line with a line end of its own gives an empty name. The empty string is
    // queried like any other, between BRAVO and CHARLIE.
    QTest::newRow("blank line is an empty name")
        << QByteArray("BRAVO\r\n\r\nCHARLIE") << Names {"BRAVO", "", "CHARLIE"};
    // Just the line end is cut off. Leading and trailing spaces and tabs belong to the name, so "
    // BRAVO " is asked with both spaces.
    QTest::newRow("spaces kept") << QByteArray(" BRAVO \r\n\tCHARLIE\r\n")
                                 << Names {" BRAVO ", "\tCHARLIE"};
    QTest::newRow("last line without line end")
        << QByteArray("BRAVO\r\nCHARLIE") << Names {"BRAVO", "CHARLIE"};
    QTest::newRow("file order kept")
        << QByteArray("ZULU\r\nBRAVO\r\nMIKE\r\n") << Names {"ZULU", "BRAVO", "MIKE"};
    QTest::newRow("Japanese name in UTF-8")
        << QByteArray("\xe7\xab\xaf\xe6\x9c\xab\xef\xbc\x91\r\n") << Names {"端末１"};
    // The same three characters as in the row above, in two bytes each. Both files must lead to
    // the same UTF-8 string in the query, so the encoding is told from the bytes.
    QTest::newRow("Japanese name in Shift-JIS")
        << QByteArray("\x92\x5b\x96\x96\x82\x50\r\n") << Names {"端末１"};
    // Nobody is left to ask, but the file exists. This row and the next expect a normal run: one
    // discovery, no box, and the window stays open.
    QTest::newRow("only the own name") << QByteArray("ALPHA\r\n") << Names {};
    QTest::newRow("empty file") << QByteArray() << Names {};
}

void TestFrmChallenge::discoveryQueriesEveryListedName()
{
    QFETCH(QByteArray, file);
    QFETCH(Names, queried);
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), file));
    RecordingPeerSender sender;
    MessageBoxWatcher boxes;
    // The folder list is passed in, so the test does not depend on what DefaultCompnameFolders()
    // would find on the machine.
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});

    QVERIFY(ShowAndActivate(window));

    // Compares contents, order and repeats at once, since the sender appends a name for each
    // query.
    QCOMPARE(sender.runChecks, queried);
    // Each run begins anew: answers to an earlier run's queries are not listed in this one.
    QCOMPARE(sender.discoveries, 1);
    QVERIFY(boxes.seen.empty());
    // The pointer is tested first because the window could have deleted itself while activating;
    // calling isVisible() through a null pointer would crash the test instead of failing it.
    QVERIFY(window && window->isVisible());
    // Discovery itself lists nothing: only answers do.
    QCOMPARE(window->lstRunCompList->count(), 0);
    // Before the first answer the label carries no number at all. That differs from a count of
    // zero, which is shown only after the retries have brought nothing.
    QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数"));
    // Deleted while the sender and the folder still exist, as the window works with the sender
    // until it is destroyed.
    delete window.data();
}

void TestFrmChallenge::missingOrUnreadableFileClosesTheWindow_data()
{
    // The column holds a keyword, not a path. The test below turns it into a state of the folder,
    // and "none" leaves the folder empty.
    QTest::addColumn<QString>("setup");
    QTest::newRow("no file") << QStringLiteral("none");
    QTest::newRow("a folder in place of the file") << QStringLiteral("folder");
    QTest::newRow("file without read permission") << QStringLiteral("unreadable");
}

void TestFrmChallenge::missingOrUnreadableFileClosesTheWindow()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    if (setup == QStringLiteral("folder")) {
        // The name exists, so a bare existence check would be satisfied; the entry must be
        // readable as a file to count.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Compname.DAT")));
    } else if (setup == QStringLiteral("unreadable")) {
        // Permission bits do not stop root from reading, so the file would open and no box would
        // come. The row is skipped rather than failed.
        if (geteuid() == 0)
            QSKIP("root reads files without read permission");
        QVERIFY(WriteCompname(dir.path(), "BRAVO\r\n"));
        // Leaves the owner the write permission only. The temporary folder can still be removed
        // afterwards, since deleting a file depends on the permissions of its folder.
        QVERIFY(QFile::setPermissions(
            dir.path() + QStringLiteral("/Compname.DAT"), QFileDevice::WriteOwner));
    }
    RecordingPeerSender sender;
    MessageBoxWatcher boxes;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});

    window->show();
    window->activateWindow();
    // Keeps the event loop running until the window has deleted itself, so the checks below see
    // the state after the box and the closing.
    QTRY_VERIFY(window.isNull());

    QCOMPARE(boxes.seen.size(), std::size_t(1));
    const MessageBoxWatcher::Seen &box = boxes.seen.front();
    // The text at the first activation names the file in brackets. A failed update shows the same
    // sentence without them.
    QCOMPARE(box.text, QStringLiteral(u"端末名ファイルが存在しません．[COMPNAME.DAT]"));
    QCOMPARE(box.title, QStringLiteral("Tekkoro"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(sender.runChecks.empty());
    // Zero discoveries means that the sources are checked before a run is begun, so nothing has to
    // be undone when the window closes.
    QCOMPARE(sender.discoveries, 0);
}

void TestFrmChallenge::fileIsTakenFromTheFirstFolderThatHasOne()
{
    QTemporaryDir program, config, empty;
    QVERIFY(WriteCompname(program.path(), "BRAVO\r\n"));
    QVERIFY(WriteCompname(config.path(), "CHARLIE\r\n"));
    // One sender serves both windows, so its list collects the queries of the two blocks in order.
    RecordingPeerSender sender;
    {
        QPointer<frmChallenge> window
            = new frmChallenge(sender, {program.path().toStdString(), config.path().toStdString()});
        QVERIFY(ShowAndActivate(window));
        delete window.data();
    }
    {
        // The first folder exists but has no file, so the search has to go on to the second.
        QPointer<frmChallenge> window
            = new frmChallenge(sender, {empty.path().toStdString(), config.path().toStdString()});
        QVERIFY(ShowAndActivate(window));
        delete window.data();
    }
    // The first window reads BRAVO and stops there; the second finds CHARLIE in the config folder.
    // If the files were merged, the first window would also ask CHARLIE and the list would have
    // three names.
    QCOMPARE(sender.runChecks, (Names {"BRAVO", "CHARLIE"}));
}

void TestFrmChallenge::defaultFoldersAreProgramThenConfig()
{
    QTemporaryDir home;
    // Runs DefaultCompnameFolders() under a chosen environment and puts the variables back, so
    // that later tests are not affected. A null array stands for "variable not set", which is not
    // the same as an empty value.
    const auto folders = [&](const QByteArray &systemDirs) {
        const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
        const QByteArray savedDirs = qgetenv("XDG_CONFIG_DIRS");
        // Kept apart from the saved value, because qgetenv() alone does not tell clearly whether a
        // variable was unset or empty, and the two are restored differently.
        const bool hadDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        if (systemDirs.isNull())
            qunsetenv("XDG_CONFIG_DIRS");
        else
            qputenv("XDG_CONFIG_DIRS", systemDirs);
        // Must be called between setting and restoring: the folders are worked out from the
        // environment at the time of the call.
        Names found = DefaultCompnameFolders();
        qputenv("XDG_CONFIG_HOME", savedHome);
        if (hadDirs)
            qputenv("XDG_CONFIG_DIRS", savedDirs);
        else
            qunsetenv("XDG_CONFIG_DIRS");
        QStringList text;
        for (const std::string &folder : found)
            text.append(QString::fromStdString(folder));
        return text;
    };
    const QString program = QCoreApplication::applicationDirPath();
    const QString user = home.path() + QStringLiteral("/tekkoro");
    // The program's folder, the user's, then the system's: /etc/xdg when nothing else is named.
    QCOMPARE(
        folders(QByteArray()), (QStringList {program, user, QStringLiteral("/etc/xdg/tekkoro")}));
    // The variable is a list parted by colons. Its order is kept and each entry gets "/tekkoro"
    // added, so two entries make four folders in all.
    QCOMPARE(folders("/opt/site/xdg:/srv/xdg"),
        (QStringList {program, user, QStringLiteral("/opt/site/xdg/tekkoro"),
            QStringLiteral("/srv/xdg/tekkoro")}));
}

void TestFrmChallenge::hourglassDuringTheRun()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "BRAVO\r\nCHARLIE\r\n"));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    std::vector<Qt::CursorShape> shapes;
    // The hook runs inside the sending of a query, the one moment when the test can look at the
    // window in the middle of a run.
    sender.onSend = [&] { shapes.push_back(window->cursor().shape()); };
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

    QVERIFY(ShowAndActivate(window));

    // Two names are listed, so two samples are expected. Both must be the hourglass, which shows
    // that it stays on between queries and is not set for the first one only.
    QCOMPARE(shapes, (std::vector<Qt::CursorShape> {Qt::WaitCursor, Qt::WaitCursor}));
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    delete window.data();
}

void TestFrmChallenge::discoveryRunsAtTheFirstActivationOnly()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "BRAVO\r\n"));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    QCOMPARE(sender.runChecks.size(), std::size_t(1));

    // A second window of the same program, used only to take the activation away and give it back.
    QWidget other;
    QVERIFY(ShowAndActivate(&other));
    // Without this wait the window might still count as active, and showing it again would bring
    // no new activation to test.
    QTRY_VERIFY(!window->isActiveWindow());
    QVERIFY(ShowAndActivate(window));
    QVERIFY(ShowAndActivate(&other));
    QVERIFY(ShowAndActivate(window));

    // The window has been activated three times by now, but still only the first led to a query
    // and a discovery.
    QCOMPARE(sender.runChecks.size(), std::size_t(1));
    QCOMPARE(sender.discoveries, 1);
    delete window.data();
}

void TestFrmChallenge::updateEmptiesTheListAndKeepsTheCount()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "BRAVO\r\nCHARLIE\r\n"));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    // Stands for two answers arriving. Each one adds a row and writes the new number of rows into
    // the label.
    window->addRunningComputer(QStringLiteral("BRAVO"));
    window->addRunningComputer(QStringLiteral("CHARLIE"));
    QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数：2"));

    QTest::mouseClick(window->cmdListUpdate, Qt::LeftButton);

    QCOMPARE(window->lstRunCompList->count(), 0);
    // Clearing the list does not touch the label: the old number stays until something new is
    // known. It is checked straight after the click, before any retry could have run out.
    QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数：2"));
    // The recorded names are never reset, so the second run shows as the same two names appended
    // to the first two.
    QCOMPARE(sender.runChecks, (Names {"BRAVO", "CHARLIE", "BRAVO", "CHARLIE"}));
    QCOMPARE(sender.discoveries, 2);
    QVERIFY(window->isVisible());

    window->addRunningComputer(QStringLiteral("CHARLIE"));
    // The count starts from the emptied list, so one answer gives 1 and not 3.
    QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数：1"));
    QCOMPARE(window->lstRunCompList->item(0)->text(), QStringLiteral("CHARLIE"));
    delete window.data();
}

void TestFrmChallenge::aLookAlikeNameIsShownSoThatItDiffers()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "bravo\r\n"));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    const QString lookAlike = QStringLiteral(u"br\u0430vo"); // a Cyrillic а
    window->addRunningComputer(QStringLiteral("bravo"));
    window->addRunningComputer(lookAlike);
    QCOMPARE(window->lstRunCompList->item(0)->text(), QStringLiteral("bravo"));
    // The foreign letter is written out as its code and the entry is marked in front, while the
    // plain name in row 0 stays unmarked. The double backslash makes this literal text, not the
    // letter itself.
    QCOMPARE(window->lstRunCompList->item(1)->text(), QStringLiteral(u"※br\\u0430vo"));
    // Picking the entry challenges the name itself.
    window->lstRunCompList->setCurrentRow(1);
    QTest::mouseClick(window->cmdConnect, Qt::LeftButton);
    QCOMPARE(sender.challenges.size(), std::size_t(1));
    // Shows that the name is kept apart from the displayed text. If the row's text were sent, the
    // challenge would go to a name containing the mark and the written-out code, which no computer
    // has.
    QCOMPARE(sender.challenges.front().name, lookAlike.toStdString());
    delete window.data();
}

void TestFrmChallenge::twoComputersOfOneNameAreTold()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "x\r\n"));
    // Turns address text into a socket address, trying IPv4 first and then IPv6. The storage
    // starts zeroed and the family is set only after a successful parse, so text that is neither
    // would leave the family at 0.
    auto at = [](const char *text) {
        sockaddr_storage storage {};
        auto &ipv4 = reinterpret_cast<sockaddr_in &>(storage);
        auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(storage);
        if (::inet_pton(AF_INET, text, &ipv4.sin_addr) == 1)
            ipv4.sin_family = AF_INET;
        else if (::inet_pton(AF_INET6, text, &ipv6.sin6_addr) == 1)
            ipv6.sin6_family = AF_INET6;
        return storage;
    };
    FoundComputers found;
    found.serviceRunning(true);
    // bravo on IPv4 and IPv6 is one computer; bravo-2.local publishes the name "bravo" too.
    found.serviceFound("bravo IPv4", "bravo");
    found.serviceAddress("bravo IPv4", at("10.77.0.12"));
    found.serviceFound("bravo IPv6", "bravo");
    found.serviceAddress("bravo IPv6", at("fe80::12"));
    found.serviceFound("charlie", "charlie");
    found.serviceAddress("charlie", at("10.77.0.13"));
    RecordingPeerSender sender;
    // The window takes a pointer to the found computers and follows their changes, so "found" is
    // declared first and outlives it.
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()}, &found);
    QVERIFY(ShowAndActivate(window));
    window->addRunningComputer(QStringLiteral("bravo"));
    window->addRunningComputer(QStringLiteral("charlie"));
    // Two services carry this name, yet the entry is plain: services are not simply counted.
    QCOMPARE(window->lstRunCompList->item(0)->text(), QStringLiteral("bravo"));
    // The second computer's service is resolved after its answer is listed.
    found.serviceFound("bravo #2", "bravo");
    // An answer under a name already listed gets a row of its own. The rows are now bravo,
    // charlie, bravo.
    window->addRunningComputer(QStringLiteral("bravo"));
    found.serviceAddress("bravo #2", at("10.77.0.14"));
    // The address arriving is what tells the two apart. Rows listed earlier are relabelled, so
    // both bravo rows change while charlie keeps its text.
    QCOMPARE(window->lstRunCompList->item(0)->text(), QStringLiteral(u"bravo（同名 2台）"));
    QCOMPARE(window->lstRunCompList->item(1)->text(), QStringLiteral("charlie"));
    QCOMPARE(window->lstRunCompList->item(2)->text(), QStringLiteral(u"bravo（同名 2台）"));
    // It goes: the name is one computer's again.
    found.serviceRemoved("bravo #2");
    QCOMPARE(window->lstRunCompList->item(0)->text(), QStringLiteral("bravo"));
    // Row 2 is still there although a service of that name was removed, because the name has other
    // services left. Compare the next test, where the last one goes.
    window->lstRunCompList->setCurrentRow(2);
    QTest::mouseClick(window->cmdConnect, Qt::LeftButton);
    QCOMPARE(sender.challenges.size(), std::size_t(1));
    QCOMPARE(sender.challenges.front().name, std::string("bravo"));
    delete window.data();
}

void TestFrmChallenge::aComputerThatQuitsLeavesTheList()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "bravo\r\n"));
    FoundComputers found;
    found.serviceRunning(true);
    found.serviceFound("bravo", "bravo");
    found.serviceFound("charlie", "charlie");
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()}, &found);
    QVERIFY(ShowAndActivate(window));
    // Three rows, two of them with the same name, to show that removal goes by name and not by the
    // first match.
    for (const char *name : {"bravo", "charlie", "bravo"})
        window->addRunningComputer(QString::fromLatin1(name));
    found.serviceRemoved("bravo");
    // The only service named bravo is gone, so both its rows leave: 3 rows become 1, and the label
    // follows without a new answer.
    QCOMPARE(window->lstRunCompList->count(), 1);
    QCOMPARE(window->lstRunCompList->item(0)->text(), QStringLiteral("charlie"));
    QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数：1"));
    delete window.data();
}

void TestFrmChallenge::theUnansweredAreAskedAgainAndANoneIsSaid()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "bravo\r\n"));
    // Two rounds with the same file: first nobody answers, then one computer does. Only the first
    // may end in a count of zero.
    for (const bool answered : {false, true}) {
        RecordingPeerSender sender;
        sender.unanswered = true;
        QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
        QVERIFY(ShowAndActivate(window));
        // The sender goes on reporting unanswered queries in this round too, so the retries are
        // expected to run to their limit although one computer is listed.
        if (answered)
            window->addRunningComputer(QStringLiteral("bravo"));
        QTRY_COMPARE(sender.askedAgain, frmChallenge::kRunCheckRetries);
        const QString none = QStringLiteral(u"ユーザ数：0");
        // In the answered round the condition is true at once and nothing is waited for. In the
        // other, the zero has to appear within ten seconds; it comes some time after the last
        // retry, not with it.
        QTRY_COMPARE_WITH_TIMEOUT(window->lblUserNum->text() == none || answered, true, 10000);
        if (answered) {
            QTest::qWait(2 * frmChallenge::kRetryIntervalMs); // a zero would have come by now
            QCOMPARE(window->lblUserNum->text(), QStringLiteral(u"ユーザ数：1"));
        }
        // Checked again after the waiting, to show that the limit is not passed.
        QCOMPARE(sender.askedAgain, frmChallenge::kRunCheckRetries);
        delete window.data();
    }
}

void TestFrmChallenge::updateWithTheFileGoneShowsTheShortText()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "BRAVO\r\n"));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    window->addRunningComputer(QStringLiteral("BRAVO"));
    // Removed after the first run, so the window is open with one entry when the update finds no
    // source.
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/Compname.DAT")));
    MessageBoxWatcher boxes;
    // Starts at -1, meaning that no box was shown; -2 means that the window had already gone when
    // the box came up. Only 0 passes: the window was still there and its list was already empty.
    int entriesWhileBoxUp = -1;
    boxes.onShown
        = [&](QMessageBox *) { entriesWhileBoxUp = window ? window->lstRunCompList->count() : -2; };

    QTest::mouseClick(window->cmdListUpdate, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());

    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen.front().text, QStringLiteral(u"端末名ファイルが存在しません．"));
    QCOMPARE(boxes.seen.front().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen.front().title, QStringLiteral("Tekkoro"));
    QCOMPARE(entriesWhileBoxUp, 0);
    // Still the single query of the first run, so the failed update asked nobody.
    QCOMPARE(sender.runChecks.size(), std::size_t(1));
}

void TestFrmChallenge::foundComputersAreAskedAfterTheFile_data()
{
    QTest::addColumn<QByteArray>("file"); // "-": no file at all
    QTest::addColumn<Names>("found");
    QTest::addColumn<Names>("queried");

    QTest::newRow("file first, then the found ones")
        << QByteArray("BRAVO\r\nCHARLIE\r\n") << Names {"DELTA", "ECHO"}
        << Names {"BRAVO", "CHARLIE", "DELTA", "ECHO"};
    // The file gives CHARLIE and BRAVO; of the found names, BRAVO is dropped as already asked and
    // DELTA is added at the end.
    QTest::newRow("a computer both listed and found is asked once") << QByteArray(
        "CHARLIE\r\nBRAVO\r\n") << Names {"BRAVO", "DELTA"} << Names {"CHARLIE", "BRAVO", "DELTA"};
    // Only found names are checked against those already asked. The two file lines stay two
    // queries, and the found BRAVO does not add a third.
    QTest::newRow("the file's own duplicates stay")
        << QByteArray("BRAVO\r\nBRAVO\r\n") << Names {"BRAVO"} << Names {"BRAVO", "BRAVO"};
    QTest::newRow("own name found is skipped")
        << QByteArray("-") << Names {"ALPHA", "BRAVO"} << Names {"BRAVO"};
    QTest::newRow("own name in the file is skipped, found ones still asked")
        << QByteArray("ALPHA\r\n") << Names {"BRAVO"} << Names {"BRAVO"};
    QTest::newRow("no file: the found ones")
        << QByteArray("-") << Names {"BRAVO", "CHARLIE"} << Names {"BRAVO", "CHARLIE"};
    // A running service is source enough even when it has found nobody: no query, but also no box,
    // and the window stays open for computers that turn up later.
    QTest::newRow("no file, nothing found yet") << QByteArray("-") << Names {} << Names {};
    QTest::newRow("empty file, found ones asked")
        << QByteArray() << Names {"BRAVO"} << Names {"BRAVO"};
}

void TestFrmChallenge::foundComputersAreAskedAfterTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(Names, found);
    QFETCH(Names, queried);
    QTemporaryDir dir;
    // The marker "-" is needed because an empty array already means an existing, empty file.
    if (file != "-")
        QVERIFY(WriteCompname(dir.path(), file));
    FoundComputers computers;
    computers.serviceRunning(true);
    for (const std::string &name : found)
        computers.serviceFound(name + " service", name);
    RecordingPeerSender sender;
    MessageBoxWatcher boxes;
    QPointer<frmChallenge> window
        = new frmChallenge(sender, {dir.path().toStdString()}, &computers);

    QVERIFY(ShowAndActivate(window));

    QCOMPARE(sender.runChecks, queried);
    QCOMPARE(sender.discoveries, 1);
    QVERIFY(boxes.seen.empty());
    QVERIFY(window && window->isVisible());
    delete window.data();
}

void TestFrmChallenge::noFileBoxOnlyWithoutEitherSource_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("daemon");
    QTest::addColumn<bool>("box");

    // All four combinations. The box is expected in the last only; either source alone keeps the
    // window open.
    QTest::newRow("file and daemon") << true << true << false;
    QTest::newRow("file, no daemon") << true << false << false;
    QTest::newRow("daemon, no file") << false << true << false;
    QTest::newRow("neither") << false << false << true;
}

void TestFrmChallenge::noFileBoxOnlyWithoutEitherSource()
{
    QFETCH(bool, file);
    QFETCH(bool, daemon);
    QFETCH(bool, box);
    QTemporaryDir dir;
    if (file)
        QVERIFY(WriteCompname(dir.path(), "BRAVO\r\n"));
    FoundComputers computers;
    // Called with false as well, so the window gets a valid pointer to found computers whose
    // service is not running, which is not the same as passing no pointer.
    computers.serviceRunning(daemon);
    RecordingPeerSender sender;
    MessageBoxWatcher boxes;
    QPointer<frmChallenge> window
        = new frmChallenge(sender, {dir.path().toStdString()}, &computers);

    // In the last row the window deletes itself during activation, so ShowAndActivate(), which
    // goes on using its pointer, is not used here.
    window->show();
    window->activateWindow();
    if (box) {
        QTRY_VERIFY(window.isNull());
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QCOMPARE(boxes.seen.front().text,
            QStringLiteral(u"端末名ファイルが存在しません．[COMPNAME.DAT]"));
        QCOMPARE(sender.discoveries, 0);
        return;
    }
    QVERIFY(WaitActive(window));
    // A run is begun even in the row without a file, where there is nobody to ask yet.
    QCOMPARE(sender.discoveries, 1);
    QVERIFY(boxes.seen.empty());
    QVERIFY(window && window->isVisible());
    delete window.data();
}

void TestFrmChallenge::computersFoundLaterAreAskedOncePerRun()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), "BRAVO\r\n"));
    FoundComputers computers;
    computers.serviceRunning(true);
    RecordingPeerSender sender;
    QPointer<frmChallenge> window
        = new frmChallenge(sender, {dir.path().toStdString()}, &computers);
    // Loaded, not yet opened: nothing is asked before the first run.
    computers.serviceFound("charlie", "CHARLIE");
    QVERIFY(sender.runChecks.empty());
    QVERIFY(ShowAndActivate(window));
    // CHARLIE turned up before the window was shown and is picked up by the first run, after the
    // file's names.
    QCOMPARE(sender.runChecks, (Names {"BRAVO", "CHARLIE"}));

    // From here on the run is over, yet each new name is asked as soon as it is found. DELTA's
    // first service leads to a query; its second one, under the same name, does not.
    computers.serviceFound("delta", "DELTA");
    computers.serviceFound("delta IPv6", "DELTA");
    computers.serviceFound("bravo", "BRAVO"); // listed in the file, asked already
    computers.serviceRemoved("delta");
    computers.serviceRemoved("delta IPv6");
    computers.serviceFound("delta", "DELTA"); // gone and back within the run
    // Five reports and two removals add a single query. What was asked in a run is remembered by
    // name, and a removal does not clear that memory.
    QCOMPARE(sender.runChecks, (Names {"BRAVO", "CHARLIE", "DELTA"}));

    // 更新: everyone again, the file first, those found since the last run included.
    computers.serviceFound("echo", "ECHO");
    QTest::mouseClick(window->cmdListUpdate, Qt::LeftButton);
    QCOMPARE(sender.discoveries, 2);
    // ECHO is asked at once when found, as the fourth name. The update then forgets what was asked
    // and repeats all four, which makes eight.
    QCOMPARE(sender.runChecks,
        (Names {"BRAVO", "CHARLIE", "DELTA", "ECHO", "BRAVO", "CHARLIE", "DELTA", "ECHO"}));
    delete window.data();

    // A closed window asks nothing.
    computers.serviceFound("foxtrot", "FOXTROT");
    // Destroying the window must end its link to the found computers, which live on here.
    // Otherwise this report would reach a deleted object or add a ninth query.
    QCOMPARE(sender.runChecks.size(), std::size_t(8));
}

void TestFrmChallenge::updateWithNeitherSourceLeftShowsTheShortText()
{
    QTemporaryDir dir;
    FoundComputers computers;
    computers.serviceRunning(true);
    computers.serviceFound("bravo", "BRAVO");
    RecordingPeerSender sender;
    QPointer<frmChallenge> window
        = new frmChallenge(sender, {dir.path().toStdString()}, &computers);
    QVERIFY(ShowAndActivate(window));
    QCOMPARE(sender.runChecks, (Names {"BRAVO"}));
    // The found names stop counting as a source once the service is down. BRAVO was known a moment
    // ago, but the update neither asks it again nor stays open for it.
    computers.serviceRunning(false); // the daemon went away
    MessageBoxWatcher boxes;

    QTest::mouseClick(window->cmdListUpdate, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());

    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen.front().text, QStringLiteral(u"端末名ファイルが存在しません．"));
    QCOMPARE(sender.runChecks, (Names {"BRAVO"}));
}

void TestFrmChallenge::sendChallenge_data()
{
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");

    // The value -1 stands for no selection. The click must then do nothing, leaving the window
    // open so that the user can still choose.
    QTest::newRow("nothing selected") << -1 << QStringLiteral("hello") << false;
    QTest::newRow("second entry") << 1 << QStringLiteral(u"よろしく") << true;
    QTest::newRow("empty message") << 0 << QString() << true;
    // Row 2 is " DELTA ", so this row also checks that the spaces around a name survive into the
    // challenge.
    QTest::newRow("message with line breaks") << 2 << QStringLiteral(u"一行目\n二行目") << true;
}

void TestFrmChallenge::sendChallenge()
{
    QFETCH(int, selectedRow);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    QTemporaryDir dir;
    // An empty file lets the window open without a box and without queries, so the test alone
    // decides what is listed.
    QVERIFY(WriteCompname(dir.path(), ""));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    const QStringList entries
        = {QStringLiteral("BRAVO"), QStringLiteral(u"端末２"), QStringLiteral(" DELTA ")};
    for (const QString &entry : entries)
        window->addRunningComputer(entry);
    // Makes sure that the row with -1 starts without a selected entry, whatever adding entries or
    // gaining the focus may have selected.
    window->lstRunCompList->clearSelection();
    if (selectedRow >= 0)
        window->lstRunCompList->setCurrentRow(selectedRow);
    window->txtSendMessage->setPlainText(message);

    QTest::mouseClick(window->cmdConnect, Qt::LeftButton);
    // A closed window is deleted through a deferred event, which does not run by itself while the
    // test function is going on. Sending it here makes the QPointer null in time for the check
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (!sent) {
        QVERIFY(sender.challenges.empty());
        QVERIFY(window && window->isVisible());
        delete window.data();
        return;
    }
    QCOMPARE(sender.challenges.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(sender.challenges[0].name), entries[selectedRow]);
    QCOMPARE(QString::fromStdString(sender.challenges[0].message), message);
    QVERIFY(window.isNull());
}

void TestFrmChallenge::escapeClosesWithoutSending_data()
{
    QTest::addColumn<QString>("focused");
    // The values are object names, looked up with findChild() in the test, so they must match the
    // names set in the window.
    QTest::newRow("in the list") << QStringLiteral("lstRunCompList");
    QTest::newRow("in the message") << QStringLiteral("txtSendMessage");
    QTest::newRow("on 送る") << QStringLiteral("cmdConnect");
}

void TestFrmChallenge::escapeClosesWithoutSending()
{
    QFETCH(QString, focused);
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), ""));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    window->addRunningComputer(QStringLiteral("BRAVO"));
    // An entry and a message are in place, so everything needed for sending is there. That gives
    // the empty list of challenges at the end its meaning.
    window->lstRunCompList->setCurrentRow(0);
    window->txtSendMessage->setPlainText(QStringLiteral("hi"));
    auto *target = window->findChild<QWidget *>(focused);
    QVERIFY(target);

    // The key goes straight to the chosen child, whether or not it has the focus. Each child has
    // to let Escape through to the window, the text field included.
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(window.isNull());
    QVERIFY(sender.challenges.empty());
}

void TestFrmChallenge::layoutAndTabOrder()
{
    RecordingPeerSender sender;
    // Never shown, so no activation comes and the empty folder list leads to no box. Layout and
    // tab order are already set when the constructor returns.
    frmChallenge window(sender, {});
    // This window lives on the stack, where deleting it on close would free memory that was never
    // allocated with new.
    window.setAttribute(Qt::WA_DeleteOnClose, false);

    QCOMPARE(window.windowTitle(), QStringLiteral(u"挑戦状"));
    QCOMPARE(window.size(), QSize(379, 260));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(window.lstRunCompList->geometry(), QRect(14, 14, 239, 69));
    QCOMPARE(window.lblUserNum->geometry(), QRect(266, 14, 99, 22));
    QCOMPARE(window.cmdListUpdate->geometry(), QRect(280, 49, 71, 29));
    QCOMPARE(window.Line1->geometry(), QRect(0, 91, 378, 1));
    QCOMPARE(window.lblSendMessage->pos(), QPoint(14, 105));
    QCOMPARE(window.txtSendMessage->geometry(), QRect(14, 119, 351, 92));
    QCOMPARE(window.cmdConnect->geometry(), QRect(133, 224, 113, 29));
    QCOMPARE(window.lstRunCompList->selectionMode(), QAbstractItemView::SingleSelection);
    // With neither flag set, Return pressed elsewhere in the window does not push this button and
    // send a challenge by accident.
    QVERIFY(!window.cmdConnect->isDefault() && !window.cmdConnect->autoDefault());

    const std::vector<QWidget *> order
        = {window.lstRunCompList, window.cmdListUpdate, window.txtSendMessage, window.cmdConnect};
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget *next = order[i - 1]->nextInFocusChain();
        // The focus chain also holds widgets at which Tab does not stop: labels, and inner parts
        // of the list and text field that hand their focus on. They are skipped, so only real
        // stops are compared. The chain is a ring containing focusable widgets, so the loop ends.
        while (next->focusPolicy() == Qt::NoFocus || next->focusProxy())
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i]);
    }
}

void TestFrmChallenge::tabInTheMessageMovesOnToSend()
{
    QTemporaryDir dir;
    QVERIFY(WriteCompname(dir.path(), ""));
    RecordingPeerSender sender;
    QPointer<frmChallenge> window = new frmChallenge(sender, {dir.path().toStdString()});
    QVERIFY(ShowAndActivate(window));
    window->addRunningComputer(QStringLiteral("BRAVO"));
    // The window now has a selected entry, as it would when a user moves on from the list to the
    // message.
    window->lstRunCompList->setCurrentRow(0);
    window->txtSendMessage->setFocus();
    QTRY_VERIFY(window->txtSendMessage->hasFocus());
    QTest::keyClicks(window->txtSendMessage, QStringLiteral("ab"));
    QTest::keyClick(window->txtSendMessage, Qt::Key_Tab);
    QTRY_VERIFY(window->cmdConnect->hasFocus());
    // A plain text field takes Tab as a character by default. The text must still be just "ab", so
    // the key moved the focus and left nothing behind.
    QCOMPARE(window->txtSendMessage->toPlainText(), QStringLiteral("ab"));
    delete window.data();
}

// Creates the application object and runs the slots of the class. The .moc file included after it
// holds the generated code for Q_OBJECT, needed here because the class is declared in a source
// file and not in a header.
QTEST_MAIN(TestFrmChallenge)
#include "test_frm_challenge.moc"
