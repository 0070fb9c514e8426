// SPDX-License-Identifier: MIT
// The challenge letter (frmFight) and the reply (frmResponse): sealed and opened layouts, the
// accept/decline settings, the reply values and the reader's view of the sides.
#include "comma_filter.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "lan_window_fakes.h"
#include "painted.h"
#include "twips_layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

namespace {

// The match settings of the letter, by name: an option for every pattern, and the two sides.
QStringList LetterSettings()
{
    // The numbers run from 1 to kPatternCount, in the form a lookup by object name expects, so a
    // pattern added to the program joins the tests that use this list without an edit here.
    QStringList names;
    for (int i = 1; i <= kPatternCount; ++i)
        names << QStringLiteral("optBoardPattern(%1)").arg(i);
    return names << QStringLiteral("optSenteGote(1)") << QStringLiteral("optSenteGote(2)");
}

// Filled when the program starts. kLetterChoices below copies this list, and namespace-scope
// objects of one source file are initialised in the order they are written, so this one has to
// stay above it.
const QStringList kLetterSettings = LetterSettings();

// Everything "開封" enables in the letter, by name.
const QStringList kLetterChoices
    = QStringList {QStringLiteral("optFightSelect(1)"), QStringLiteral("optFightSelect(2)")}
    + kLetterSettings
    + QStringList {QStringLiteral("txtSendMessage"), QStringLiteral("cmdConnect")};

// Looks at all descendants, so a control inside a nested frame is found too. An unknown name gives
// nullptr and a warning that tells which name it was.
QWidget *Child(QWidget *window, const QString &name)
{
    auto *child = window->findChild<QWidget *>(name);
    if (!child)
        qWarning("no control %s", qPrintable(name));
    return child;
}

// The result keeps the order of `names`, so it can be compared directly with the list passed in. A
// control that is missing drops out like a disabled one and makes such a comparison fail. A
// control inside a disabled frame counts as disabled as well.
QStringList EnabledOf(QWidget *window, const QStringList &names)
{
    QStringList enabled;
    for (const QString &name : names) {
        if (QWidget *child = Child(window, name); child && child->isEnabled())
            enabled << name;
    }
    return enabled;
}

// Option buttons are collected across all groups of the window. They are sorted by name because
// the search order follows the widget tree; expected lists must therefore be alphabetical:
// optBoardPattern, optFightSelect, optSenteGote.
QStringList CheckedOptions(QWidget *window)
{
    QStringList checked;
    for (QRadioButton *option : window->findChildren<QRadioButton *>()) {
        if (option->isChecked())
            checked << option->objectName();
    }
    checked.sort();
    return checked;
}

// The letter has no parent and deletes itself once closed. Callers hold it in a QPointer, which
// turns null at that moment, and delete it themselves when the test ends with the window still
// open. The name set here is the one a recorded response carries as its challenger.
frmFight *NewShownLetter(PeerSender &sender)
{
    auto *letter = new frmFight(sender);
    letter->mstrConnectCompName = "BRAVO";
    letter->show();
    return letter;
}

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in _data supplies
// the rows for the slot of the same name without the ending. The tests share no members: each
// builds its own windows and, where needed, its own recording sender.
class TestLetterWindows : public QObject
{
    Q_OBJECT

private slots:
    void letterSealedThenOpened();
    void letterSettingsFollowAcceptAndDecline();
    void letterReplyValues_data();
    void letterReplyValues();
    void letterClosedWithoutReplySendsNothing_data();
    void letterClosedWithoutReplySendsNothing();
    void letterAcceptOptionLiesOverTheFrameEdge();
    void letterLayoutAndTabOrder();
    void letterOptionsTakeClicksOnTheirWholeWidth_data();
    void letterOptionsTakeClicksOnTheirWholeWidth();
    void tabInTheMessageMovesOnToSend();
    void replySealedThenOpened_data();
    void replySealedThenOpened();
    void replyShowsSidesFromTheReadersView();
    void openedWindowStaysOnScreen_data();
    void openedWindowStaysOnScreen();
    void windowTallerThanTheScreenKeepsItsTop();
};

// Checks the same list of controls before and after the click on the opening button, so a control
// that is enabled too early, or not at all, shows up by its name in the list.
void TestLetterWindows::letterSealedThenOpened()
{
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);

    // A pixel is 15 twips. 2625 / 15 = 175 outer pixels, 27 more than the 148 of the client area.
    // The opened height below follows the same way: 7140 / 15 = 476, less 27, is 449.
    QCOMPARE(letter->size(), QSize(379, 148)); // outer 2625 twips
    QCOMPARE(CheckedOptions(letter),
        (QStringList {QStringLiteral("optBoardPattern(1)"), QStringLiteral("optFightSelect(1)"),
            QStringLiteral("optSenteGote(1)")}));
    // isHidden() tells whether the control itself was hidden, whatever the state of its window,
    // while isVisible() would also depend on the window being on screen.
    QVERIFY(!letter->cmdReadMe->isHidden());
    QVERIFY(letter->txtRecvMessage->isHidden());
    QVERIFY(letter->lneSeparate->isHidden());
    QCOMPARE(EnabledOf(letter, kLetterChoices), QStringList());
    // Nothing out of sight takes the keyboard: Tab stays on "開封".
    QVERIFY(WaitActive(letter));
    // The window must be active by now: without an active window QApplication::focusWidget() is
    // null and there would be nothing to send the key to.
    letter->cmdReadMe->setFocus();
    for (int i = 0; i < 3; ++i) {
        // The key goes to whatever has the focus at that moment, and the check follows each press,
        // so focus that leaves the button is noticed at once, even if a later Tab would bring it
        // back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), letter->cmdReadMe);
    }

    QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);

    QCOMPARE(letter->size(), QSize(379, 449)); // outer 7140 twips
    // Equal limits mean the window has a fixed size again after growing; the user cannot drag it
    // larger or smaller.
    QCOMPARE(letter->minimumSize(), letter->maximumSize());
    QVERIFY(letter->cmdReadMe->isHidden());
    QVERIFY(!letter->txtRecvMessage->isHidden());
    QVERIFY(letter->txtRecvMessage->isReadOnly());
    QVERIFY(!letter->lneSeparate->isHidden());
    QCOMPARE(EnabledOf(letter, kLetterChoices), kLetterChoices);
    // Opening the letter is not an answer: a response may be recorded only after the send button
    // is clicked.
    QVERIFY(sender.responses.empty());
    delete letter.data();
}

// Takes the letter through accept, decline and accept again. The pattern and side picked first
// differ from the defaults, so settings that were reset on the way would not pass for settings
// that were kept.
void TestLetterWindows::letterSettingsFollowAcceptAndDecline()
{
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);
    QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);
    QTest::mouseClick(letter->optBoardPattern(4), Qt::LeftButton);
    QTest::mouseClick(letter->optSenteGote(2), Qt::LeftButton);
    // In alphabetical order, as CheckedOptions returns it. Each of the three groups contributes
    // one checked option.
    const QStringList chosen = {QStringLiteral("optBoardPattern(4)"),
        QStringLiteral("optFightSelect(1)"), QStringLiteral("optSenteGote(2)")};
    QCOMPARE(CheckedOptions(letter), chosen);

    QTest::mouseClick(letter->optFightSelect(2), Qt::LeftButton);
    // Declining disables every pattern and both sides, as there is no match to set up.
    QCOMPARE(EnabledOf(letter, kLetterSettings), QStringList());
    // A refusal can still carry a message and be sent, and the accept option stays enabled so that
    // the choice can be taken back.
    QVERIFY(letter->txtSendMessage->isEnabled() && letter->cmdConnect->isEnabled());
    QVERIFY(letter->optFightSelect(1)->isEnabled());

    QTest::mouseClick(letter->optFightSelect(1), Qt::LeftButton);
    QCOMPARE(EnabledOf(letter, kLetterSettings), kLetterSettings);
    // Disabling leaves the checked state alone: pattern 4 and side 2 are still selected when the
    // settings come back.
    QCOMPARE(CheckedOptions(letter), chosen);
    delete letter.data();
}

// Each row lists the options to click, in order, then the message and the three numbers the sender
// must receive. Answer 1 accepts and 2 declines; pattern and side are the indexes of the selected
// options.
void TestLetterWindows::letterReplyValues_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("side");

    // No clicks at all: the reply carries the options selected from the start, hence 1, 1, 1.
    QTest::newRow("send right after opening") << QStringList() << QString() << 1 << 1 << 1;
    // Declining comes last, because it disables the settings and a click on a disabled option
    // changes nothing. The pattern and side picked before are still sent: 2, 4, 2.
    QTest::newRow("decline after tanbo and gote")
        << QStringList {QStringLiteral("optBoardPattern(4)"), QStringLiteral("optSenteGote(2)"),
               QStringLiteral("optFightSelect(2)")}
        << QString() << 2 << 4 << 2;
    QTest::newRow("accept kome moving second with a message")
        << QStringList {QStringLiteral("optBoardPattern(3)"), QStringLiteral("optSenteGote(2)")}
        << QStringLiteral(u"受けて立つ\n覚悟せよ") << 1 << 3 << 2;
    // Pattern 2 is picked before the detour through declining and has to survive it. The final
    // click makes the answer 1 again, which gives 1, 2, 1.
    QTest::newRow("decline then accept again with batten")
        << QStringList {QStringLiteral("optBoardPattern(2)"), QStringLiteral("optFightSelect(2)"),
               QStringLiteral("optFightSelect(1)")}
        << QStringLiteral("ok") << 1 << 2 << 1;
    QTest::newRow("decline with nothing changed")
        << QStringList {QStringLiteral("optFightSelect(2)")} << QString() << 2 << 1 << 1;
}

// Plays one row on an opened letter, sends it and compares the single recorded response. The
// letter has to be opened first, since its options are disabled while it is sealed.
void TestLetterWindows::letterReplyValues()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, message);
    QFETCH(int, answer);
    QFETCH(int, pattern);
    QFETCH(int, side);
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);
    QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);
    for (const QString &name : clicks)
        QTest::mouseClick(Child(letter, name), Qt::LeftButton);
    letter->txtSendMessage->setPlainText(message);

    QTest::mouseClick(letter->cmdConnect, Qt::LeftButton);
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Delivering
    // the deferred deletes by hand lets the last check see the pointer go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(sender.responses.size(), std::size_t(1));
    const RecordingPeerSender::Response &sent = sender.responses.front();
    QCOMPARE(sent.challenger, std::string("BRAVO"));
    // The three numbers are converted to int because QCOMPARE needs both sides to have the same
    // type.
    QCOMPARE(int(sent.answer), answer);
    QCOMPARE(int(sent.pattern), pattern);
    QCOMPARE(int(sent.side), side);
    // The text is read back as UTF-8, so Japanese characters and the line break in the third row
    // must arrive unchanged.
    QCOMPARE(QString::fromStdString(sent.message), message);
    QVERIFY(letter.isNull());
}

// An empty control name selects the close box, any other name the control that gets the Escape
// key. Rows with an enabled option or the reply box need the letter opened first.
void TestLetterWindows::letterClosedWithoutReplySendsNothing_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("escapeIn"); // the control that has the keyboard; none: close box
    QTest::newRow("sealed, close box") << false << QString();
    QTest::newRow("opened, close box") << true << QString();
    QTest::newRow("sealed, Escape") << false << QStringLiteral("cmdReadMe");
    QTest::newRow("opened, Escape in the message") << true << QStringLiteral("txtRecvMessage");
    QTest::newRow("opened, Escape in the reply box") << true << QStringLiteral("txtSendMessage");
    QTest::newRow("opened, Escape on an option") << true << QStringLiteral("optBoardPattern(2)");
}

void TestLetterWindows::letterClosedWithoutReplySendsNothing()
{
    QFETCH(bool, opened);
    QFETCH(QString, escapeIn);
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);
    if (opened)
        QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);

    if (escapeIn.isEmpty()) {
        // close() returns false when the window refuses to close, so the result is checked as well
        // as the later disappearance.
        QVERIFY(letter->close());
    } else {
        QWidget *target = Child(letter, escapeIn);
        QVERIFY(target);
        // Another key with Escape leaves the window open.
        QTest::keyClick(target, Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(letter->isVisible());
        // The key goes to the child, not to the window, so Escape must work even where a text box
        // or an option button receives it first.
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(letter.isNull());
    // However the letter was left, no answer may go out; in particular, closing it must not count
    // as declining.
    QVERIFY(sender.responses.empty());
}

// The accept option sits where a group box would draw its title. The test checks this first by
// position and stacking, then by the pixels that were painted.
void TestLetterWindows::letterAcceptOptionLiesOverTheFrameEdge()
{
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);
    QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);
    QRadioButton *accept = letter->optFightSelect(1);

    QCOMPARE(accept->geometry().top(), letter->fraFightSetting->geometry().top());
    // With a title the frame would draw text of its own at the place the option takes up.
    QVERIFY(letter->fraFightSetting->title().isEmpty());
    // The option, not the frame, is what lies at its own place: it is drawn over the edge.
    QCOMPARE(letter->childAt(accept->geometry().center()), accept);
    QCOMPARE(letter->childAt(accept->geometry().topLeft() + QPoint(1, 0)), accept);
    // The edge shows right of the option, at the row where it is darkest there...
    QVERIFY(QTest::qWaitForWindowExposed(letter));
    // Rendered by the widgets themselves, so a window lying in front cannot disturb the pixels
    // read below.
    const QImage image = letter->grab().toImage();
    // The option's geometry serves directly as image coordinates because the option is placed
    // relative to the letter, whose top left corner is also that of the image.
    const QRect place = accept->geometry();
    const int face = FaceGrey(image);
    // No row chosen yet. The first pass takes the top row without reading a pixel at row -1, since
    // the test for a negative value comes first; later rows replace it only when strictly darker,
    // so the topmost of equals wins.
    int edge = -1;
    for (int y = place.top(); y <= place.bottom(); ++y)
        if (edge < 0
            || qGray(image.pixel(place.right() + 5, y))
                < qGray(image.pixel(place.right() + 5, edge)))
            edge = y;
    // The sampled column is five pixels to the right of the option, where only the frame can
    // darken the background. Unless an edge is found there, the comparison after it, over the
    // option's last nine columns in the same row, would prove nothing.
    QVERIFY(qGray(image.pixel(place.right() + 5, edge)) < face);
    // ...and not over the option's own place, past its text.
    QCOMPARE(Darkest(image, QRect(place.right() - 8, edge, 9, 1)), face);
    delete letter.data();
}

// The letter is never shown: positions, texts and the focus chain are complete once it is
// constructed.
void TestLetterWindows::letterLayoutAndTabOrder()
{
    RecordingPeerSender sender;
    frmFight letter(sender);
    // The letter lives on the stack, so it must not delete itself if it is ever closed.
    letter.setAttribute(Qt::WA_DeleteOnClose, false);

    QCOMPARE(letter.windowTitle(), QStringLiteral(u"挑戦状"));
    QVERIFY(!(letter.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(letter.cmdReadMe->text(), QStringLiteral(u"開封"));
    QCOMPARE(letter.cmdReadMe->geometry(), QRect(21, 49, 337, 78));
    QCOMPARE(letter.txtRecvMessage->geometry(), QRect(14, 42, 351, 92));
    // Row 147 is the last row of the sealed client area, 148 pixels high, so the line parts the
    // upper section from the one opened below it.
    QCOMPARE(letter.lneSeparate->geometry(), QRect(0, 147, 378, 1));
    // Coordinates are relative to the control's parent. The size follows the 15 twips per pixel:
    // 2115 / 15 = 141.
    QCOMPARE(letter.optFightSelect(2)->geometry(), QRect(21, 161, 141, 15));
    QCOMPARE(letter.optFightSelect(2)->text(), QStringLiteral(u"まだ戦うときではない"));
    QCOMPARE(letter.optFightSelect(1)->text(), QStringLiteral(u"返り討ちにしてくれるわ！"));
    QCOMPARE(letter.fraFightSetting->geometry(), QRect(14, 182, 351, 113));
    QCOMPARE(letter.fraMasume->geometry(), QRect(14, 21, 323, 36));
    QCOMPARE(letter.fraSenteGote->geometry(), QRect(14, 63, 323, 36));
    for (int i = 1; i <= kPatternCount; ++i) {
        QRadioButton *option = letter.optBoardPattern(i);
        QCOMPARE(option->parentWidget(), letter.fraMasume);
        // Option positions count from the frame's own corner, so the frame is taken as a rectangle
        // starting at 0, 0. An option reaching past it would be clipped when drawn.
        QVERIFY(QRect(QPoint(), letter.fraMasume->size()).contains(option->geometry()));
        if (i > 1)
            QVERIFY(letter.optBoardPattern(i - 1)->x() < option->x());
    }
    // The place drawn for the last of the four patterns the window was designed with.
    if (kPatternCount == 4)
        QCOMPARE(letter.optBoardPattern(4)->geometry(), QRect(231, 14, 57, 15));
    QCOMPARE(letter.optSenteGote(2)->parentWidget(), letter.fraSenteGote);
    QCOMPARE(letter.optSenteGote(2)->geometry(), QRect(182, 14, 78, 15));
    QCOMPARE(letter.txtSendMessage->geometry(), QRect(14, 322, 351, 78));
    QCOMPARE(letter.cmdConnect->geometry(), QRect(133, 413, 113, 29));
    // The indexes start at 1. One below the first and one past the last give a null pointer
    // instead of a neighbouring option.
    QVERIFY(!letter.optFightSelect(0));
    QVERIFY(!letter.optBoardPattern(kPatternCount + 1));

    // Decline comes before accept although its index is higher, because it lies higher in the
    // window: its top is at 161, the frame with the accept option at 182.
    std::vector<QWidget *> order = {letter.cmdReadMe, letter.txtRecvMessage,
        letter.optFightSelect(2), letter.optFightSelect(1)};
    for (int i = 1; i <= kPatternCount; ++i)
        order.push_back(letter.optBoardPattern(i));
    order.insert(order.end(),
        {letter.optSenteGote(1), letter.optSenteGote(2), letter.txtSendMessage, letter.cmdConnect});
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The chain holds every widget of the window, including labels, frames and the inner parts
        // of text boxes. Those that take no focus, or pass it to another widget, are stepped over.
        // Hidden and disabled controls are not, so the order can be read from a sealed letter.
        QWidget *next = order[i - 1]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || next->focusProxy())
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i]);
    }
}

// A click at the right end of an option's laid-out width, well past its text, as the window
// receives it (routed to the control under the pointer).
void TestLetterWindows::letterOptionsTakeClicksOnTheirWholeWidth_data()
{
    // The widths are the laid-out twips divided by 15: 2115 gives 141, 855 gives 57 and 1170 gives
    // 78.
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("width");
    QTest::newRow("decline, 2115 twips") << QStringLiteral("optFightSelect(2)") << 141;
    QTest::newRow("ﾀﾝﾎﾞ, 855 twips") << QStringLiteral("optBoardPattern(4)") << 57;
    QTest::newRow("後手, 1170 twips") << QStringLiteral("optSenteGote(2)") << 78;
}

// First shows that the chosen point lies outside what an ordinary option button reacts to, then
// clicks there through the window. Without the first part the test could pass with plain option
// buttons.
void TestLetterWindows::letterOptionsTakeClicksOnTheirWholeWidth()
{
    QFETCH(QString, option);
    QFETCH(int, width);
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);
    QVERIFY(QTest::qWaitForWindowExposed(letter));
    letter->cmdReadMe->click();
    auto *target = qobject_cast<QRadioButton *>(Child(letter, option));
    QVERIFY(target);
    QCOMPARE(target->width(), width);
    // An option that was already selected would make the final check pass without any click.
    QVERIFY(!target->isChecked());
    // Past the circle and the text, which is all a plain option takes clicks on.
    const QPoint inOption(width - 2, target->height() / 2);
    // Describes an ordinary option button with the same font, state and text. The style works out
    // its click area from these, and the text has to be set separately because initFrom() does not
    // copy it. For the 57 pixel option the point tested is at x = 55.
    QStyleOptionButton plain;
    plain.initFrom(target);
    plain.text = target->text();
    QVERIFY(!target->style()
                 ->subElementRect(QStyle::SE_RadioButtonClickRect, &plain, target)
                 .contains(inOption));
    const QPoint atEnd = target->mapTo(letter, inOption);
    QVERIFY(letter->childAt(atEnd) == target);
    // Sent to the native window instead of the option, so Qt itself has to find the control under
    // the pointer. A click sent straight to the option would skip that step.
    QTest::mouseClick(letter->windowHandle(), Qt::LeftButton, {}, atEnd);
    QTRY_VERIFY(target->isChecked());
    delete letter.data();
}

void TestLetterWindows::tabInTheMessageMovesOnToSend()
{
    RecordingPeerSender sender;
    QPointer<frmFight> letter = NewShownLetter(sender);
    QVERIFY(QTest::qWaitForWindowActive(letter));
    letter->cmdReadMe->click();
    letter->txtSendMessage->setFocus();
    QTRY_VERIFY(letter->txtSendMessage->hasFocus());
    QTest::keyClicks(letter->txtSendMessage, QStringLiteral("ab"));
    // By default a plain text edit takes Tab as a character to insert; here the key has to leave
    // the box.
    QTest::keyClick(letter->txtSendMessage, Qt::Key_Tab);
    QTRY_VERIFY(letter->cmdConnect->hasFocus());
    // The text is unchanged, so the key moved the focus without also leaving a tab character
    // behind.
    QCOMPARE(letter->txtSendMessage->toPlainText(), QStringLiteral("ab"));
    delete letter.data();
}

// In pixels, 5250 / 15 = 350 less 27 gives 323, and 3150 / 15 = 210 less 27 gives 183. The button
// tops are 4305 / 15 = 287 and 2205 / 15 = 147. Window and button both differ by 140, the height
// the settings take up.
void TestLetterWindows::replySealedThenOpened_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("openedHeight");
    QTest::addColumn<int>("okTop");
    QTest::addColumn<bool>("settingsShown");

    QTest::newRow("accepted: outer 5250, OK at 4305") << true << 323 << 287 << true;
    QTest::newRow("declined: outer 3150, OK at 2205") << false << 183 << 147 << false;
}

void TestLetterWindows::replySealedThenOpened()
{
    QFETCH(bool, accepted);
    QFETCH(int, openedHeight);
    QFETCH(int, okTop);
    QFETCH(bool, settingsShown);
    QPointer<frmResponse> reply = new frmResponse;
    // Set before the reply is opened, because the opened layout depends on it.
    reply->chkFightCheck->setChecked(accepted);
    // Pattern and side are selected even for a declined reply; the short layout hides them.
    reply->optBoardPattern(3)->setChecked(true);
    reply->optSenteGote(1)->setChecked(true);
    reply->show();

    QCOMPARE(reply->size(), QSize(379, 148));
    QVERIFY(!reply->cmdOk->isEnabled());
    QVERIFY(reply->txtRecvMessage->isHidden());
    QVERIFY(reply->lneSeparate->isHidden());
    QVERIFY(reply->fraFightSetting->isHidden());

    QTest::mouseClick(reply->cmdReadMe, Qt::LeftButton);

    QCOMPARE(reply->size(), QSize(379, openedHeight));
    QCOMPARE(reply->minimumSize(), reply->maximumSize());
    // The button ends 7 pixels above the bottom edge in both layouts: 287 + 29 = 316 of 323, and
    // 147 + 29 = 176 of 183.
    QCOMPARE(reply->cmdOk->geometry(), QRect(133, okTop, 113, 29));
    QVERIFY(reply->cmdOk->isEnabled());
    QVERIFY(reply->cmdReadMe->isHidden());
    QVERIFY(!reply->txtRecvMessage->isHidden());
    QCOMPARE(!reply->lneSeparate->isHidden(), settingsShown);
    QCOMPARE(!reply->fraFightSetting->isHidden(), settingsShown);
    // The check box carries the answer for the window to read and is not shown to the user in
    // either case.
    QVERIFY(reply->chkFightCheck->isHidden());
    // The OK button lies inside the client area.
    QVERIFY(reply->rect().contains(reply->cmdOk->geometry()));

    QTest::mouseClick(reply->cmdOk, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(reply.isNull());
}

// The side travels as the answering player's choice, while the reply addresses the challenger.
// When the answering player picks side 2, 後手 in the letter, the reply selects option 2, whose
// label here is 先手: the reader moves first.
void TestLetterWindows::replyShowsSidesFromTheReadersView()
{
    frmResponse reply;
    reply.setAttribute(Qt::WA_DeleteOnClose, false);

    QCOMPARE(reply.fraSenteGote->title(), QStringLiteral(u"あなた"));
    QCOMPARE(reply.lblSenteGote(1)->text(), QStringLiteral(u"後手"));
    QCOMPARE(reply.lblSenteGote(2)->text(), QStringLiteral(u"先手"));
    // Each label stands right of its own option and left of the other group member.
    QVERIFY(reply.optSenteGote(2)->x() < reply.lblSenteGote(2)->x());
    QVERIFY(reply.lblSenteGote(2)->x() < reply.optSenteGote(1)->x());
    QVERIFY(reply.optSenteGote(1)->x() < reply.lblSenteGote(1)->x());
    QCOMPARE(reply.optSenteGote(2)->geometry(), QRect(63, 14, 19, 15));
    QCOMPARE(reply.optSenteGote(1)->geometry(), QRect(182, 14, 15, 15));
    // A fresh reply starts with option 2 selected, before any values have been put in.
    QVERIFY(reply.optSenteGote(2)->isChecked());

    const QStringList patterns = {QStringLiteral(u"ﾉｰﾏﾙ"), QStringLiteral(u"ﾊﾞｯﾃﾝ"),
        QStringLiteral(u"ｺﾒ"), QStringLiteral(u"ﾀﾝﾎﾞ")};
    for (int i = 1; i <= kPatternCount; ++i) {
        QVERIFY(reply.optBoardPattern(i)->text().isEmpty());
        QVERIFY(!reply.optBoardPattern(i)->isEnabled());
        // Only the first four names are known here. The limit keeps the index inside the list if
        // there are more patterns, and the other checks still run for those.
        if (i <= patterns.size())
            QCOMPARE(reply.lblBoardPattern(i)->text(), patterns[i - 1]);
        QVERIFY(reply.optBoardPattern(i)->x() < reply.lblBoardPattern(i)->x());
    }
    for (int i = 1; i <= 2; ++i) {
        QVERIFY(reply.optSenteGote(i)->text().isEmpty());
        // The reply only displays what was agreed, so its options cannot be changed.
        QVERIFY(!reply.optSenteGote(i)->isEnabled());
    }
}

void TestLetterWindows::openedWindowStaysOnScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("top"); // where the sealed window lies
    QTest::newRow("letter near the bottom") << QStringLiteral("letter") << true << 400;
    QTest::newRow("letter with room below") << QStringLiteral("letter") << true << 60;
    QTest::newRow("accepting reply near the bottom") << QStringLiteral("reply") << true << 500;
    QTest::newRow("declining reply near the bottom") << QStringLiteral("reply") << false << 500;
}

// Moves a sealed window to the row's height, opens it and checks where the larger frame ends up.
void TestLetterWindows::openedWindowStaysOnScreen()
{
    QFETCH(QString, window);
    QFETCH(bool, accepted);
    QFETCH(int, top);
    RecordingPeerSender sender;
    std::unique_ptr<QWidget> shown;
    QPushButton *readMe = nullptr;
    if (window == QStringLiteral("letter")) {
        auto *letter = new frmFight(sender);
        // The button is remembered here because the common QWidget pointer gives no access to it.
        readMe = letter->cmdReadMe;
        shown.reset(letter);
    } else {
        auto *reply = new frmResponse;
        reply->chkFightCheck->setChecked(accepted);
        readMe = reply->cmdReadMe;
        shown.reset(reply);
    }
    // The unique_ptr owns the window; if closing deleted it too, it would be destroyed twice.
    shown->setAttribute(Qt::WA_DeleteOnClose, false);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QRect area = shown->screen()->availableGeometry();
    QVERIFY(area.height() >= 450); // room for the tallest opened window
    shown->move(shown->x(), top);
    // A window system may carry out a move later, so the position is awaited. Opening earlier
    // would measure from the old place.
    QTRY_COMPARE(shown->frameGeometry().top(), top);

    QTest::mouseClick(readMe, Qt::LeftButton);

    // bottom() is the last row inside the area, hence the + 1 in the comparison below. With 600
    // rows and no borders, the 449 pixel letter may start at 151 at the latest: from 400 it moves
    // up to 151, from 60 it stays.
    const QRect frame = shown->frameGeometry();
    const int outerHeight = frame.height();
    QVERIFY(outerHeight > 148);
    // Moved up only as far as the bottom edge needs, sideways not at all.
    QCOMPARE(frame.top(), std::min(top, area.bottom() + 1 - outerHeight));
    QVERIFY(area.contains(frame));
}

void TestLetterWindows::windowTallerThanTheScreenKeepsItsTop()
{
    QWidget window;
    // 5685 / 15 = 379 and 2220 / 15 = 148, the size of a sealed letter.
    SetFixedWindow(&window, 5685, 2220);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    // Ten pixels in from the left and thirty down: the window has room to move up, and any
    // sideways shift would show.
    window.move(area.left() + 10, area.top() + 30);
    QTRY_COMPARE(window.frameGeometry().top(), area.top() + 30);

    // The height is given as outer twips. On a screen with 600 usable rows the window is to get
    // 650 rows, so 650 * 15 = 9750 plus the frame's share is passed.
    GrowOnScreen(&window, (area.height() + 50) * 15 + kOuterFrameTwips);

    QCOMPARE(window.height(), area.height() + 50);
    // Lining up the bottom edge would push the title bar off the screen. The move stops at the top
    // of the area, and the excess hangs out below.
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(area.left() + 10, area.top()));
}

// Supplies main() with a QApplication, which widgets need. The generated moc source is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestLetterWindows)
#include "test_letter_windows.moc"
