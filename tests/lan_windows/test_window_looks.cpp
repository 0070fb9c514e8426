// SPDX-License-Identifier: MIT
// What the LAN windows show, read from their pixels: the sealed and the opened letter, the
// letter while declining, the accepted and the declined reply, the challenge window.
#include "comma_filter.h"
#include "frm_challenge.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "lan_window_fakes.h"
#include "painted.h"
#include "peer_session.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// How a part of a window looks.
enum class Look {
    Text, // drawn in black: there and usable
    Greyed, // drawn, but only in grey: there and disabled
    Blank, // nothing but the window's face
    WhiteInside, // an editable box
    FaceInside, // a read-only box, in the window's face colour
    Dot, // an option that is chosen
    NoDot, // an option that is not chosen
    Caption, // a frame whose caption is drawn over its edge
};

// One expectation about one control. A control may be listed several times in a state, for
// instance once for its text and once for its background.
struct Part
{
    const char *name; // the control whose place is looked at
    Look look;
};

using Parts = std::vector<Part>;

// Where `name` lies in `window`, hidden or not.
QRect PlaceOf(QWidget *window, const char *name)
{
    // The lookup uses the object name, so "optFightSelect(1)" is matched literally, brackets and
    // index included. An unknown name gives an empty rectangle, which the test reports as a
    // failure.
    auto *part = window->findChild<QWidget *>(QString::fromLatin1(name));
    if (!part)
        return {};
    return QRect(part->mapTo(window, QPoint(0, 0)), part->size());
}

// Returns an empty string when the look is right, otherwise the measured greys for the failure
// message. Greys run from 0 for black to 255 for white.
QString Verdict(const QImage &image, const QRect &place, Look look)
{
    // The background is measured in the same image, so the relative checks follow whatever face
    // colour the style uses.
    const int face = FaceGrey(image);
    const int darkest = Darkest(image, place);
    // Four pixels in from each edge skips the box's frame. The bottom right corner is sampled
    // later because short text starting at the top left does not reach it.
    const QRect inside = place.adjusted(4, 4, -4, -4);
    // The option's round mark, at its left, and its middle.
    const QRect mark(place.left() + 5, place.top() + place.height() / 2 - 2, 5, 5);
    const QRect caption(place.left() + 8, place.top(), 30, 8);
    bool ok = false;
    switch (look) {
    case Look::Text:
        ok = darkest < 80;
        break;
    case Look::Greyed:
        // With a face of 240, the darkest pixel must lie from 100 to 199: too light for black
        // text, yet clearly darker than the background.
        ok = darkest >= 100 && darkest < face - 40;
        break;
    case Look::Blank:
        // Exact equality: a single darker pixel in the control's place is enough to fail.
        ok = darkest == face;
        break;
    case Look::WhiteInside:
        ok = qGray(image.pixel(inside.bottomRight())) == 255;
        break;
    case Look::FaceInside:
        // On a pure white face a read-only box could not be told from an editable one, so that
        // case fails instead of passing by chance.
        ok = qGray(image.pixel(inside.bottomRight())) == face && face < 255;
        break;
    case Look::Dot:
        // The mark is a square of 5 by 5 pixels. For an option with top 20 and height 18 it covers
        // rows 27 to 31, and columns 5 to 9 from its left edge.
        ok = Darkest(image, mark) < 190; // grey when disabled
        break;
    case Look::NoDot:
        // Values from 190 to 200 satisfy neither Dot nor NoDot, so an unclear mark fails whichever
        // was expected.
        ok = Darkest(image, mark) > 200;
        break;
    case Look::Caption:
        // Only a strip of 30 by 8 pixels at the top left of the frame is read, where the caption
        // crosses the edge, so controls further down cannot satisfy the check.
        ok = Darkest(image, caption) < 80;
        break;
    }
    return ok ? QString()
              : QStringLiteral("darkest %1, face %2, mark %3, inside %4")
                    .arg(darkest)
                    .arg(face)
                    .arg(Darkest(image, mark))
                    .arg(qGray(image.pixel(inside.bottomRight())));
}

} // namespace

// Lets QVariant carry the list, which addColumn and QFETCH need. The macro has to stand outside
// any namespace and before the first use of the type.
Q_DECLARE_METATYPE(Parts)

class TestWindowLooks : public QObject
{
    Q_OBJECT

private slots:
    void init() { gstrCompName = "ALPHA"; }
    // Runs pending deletes after each row, so no window is left over for the next one.
    void cleanup() { FlushDeletes(); }
    void eachStateLooksAsItShould_data();
    void eachStateLooksAsItShould();

private:
    // Used by the challenge row only, which needs a folder holding a name file.
    QTemporaryDir mFolder;
};

// The state text is more than a label: its ending selects the window to build and the full text
// selects the steps taken on it. A renamed state must be changed in eachStateLooksAsItShould()
// too.
void TestWindowLooks::eachStateLooksAsItShould_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Parts>("parts");

    // The separator is looked at even if hidden: its place must be blank while the letter is
    // sealed and drawn once it is opened.
    QTest::newRow("sealed letter") << QStringLiteral("sealed letter") << QSize(379, 148)
                                   << Parts {{"lblRecvInfo", Look::Text}, {"cmdReadMe", Look::Text},
                                          {"lneSeparate", Look::Blank}};
    QTest::newRow("opened letter")
        << QStringLiteral("opened letter") << QSize(379, 449)
        << Parts {{"lblRecvInfo", Look::Text}, {"txtRecvMessage", Look::Text},
               {"txtRecvMessage", Look::FaceInside}, {"lneSeparate", Look::Text},
               {"optFightSelect(1)", Look::Dot}, {"optFightSelect(2)", Look::NoDot},
               {"optFightSelect(2)", Look::Text}, {"fraMasume", Look::Caption},
               {"optBoardPattern(1)", Look::Dot}, {"optBoardPattern(4)", Look::NoDot},
               {"optBoardPattern(4)", Look::Text}, {"fraSenteGote", Look::Caption},
               {"optSenteGote(2)", Look::Text}, {"txtSendMessage", Look::WhiteInside},
               {"txtSendMessage", Look::Text}, {"cmdConnect", Look::Text}};
    // Declining greys the board and side options but leaves the message box editable and the send
    // button usable, so a refusal can still carry a text.
    QTest::newRow("letter while declining")
        << QStringLiteral("declining letter") << QSize(379, 449)
        << Parts {{"optFightSelect(2)", Look::Dot}, {"optFightSelect(1)", Look::Text},
               {"optBoardPattern(1)", Look::Greyed}, {"optBoardPattern(4)", Look::Greyed},
               {"optSenteGote(1)", Look::Greyed}, {"optSenteGote(2)", Look::Greyed},
               {"txtSendMessage", Look::WhiteInside}, {"cmdConnect", Look::Text}};
    QTest::newRow("accepted reply")
        << QStringLiteral("accepted reply") << QSize(379, 323)
        << Parts {{"txtRecvMessage", Look::Text}, {"lneSeparate", Look::Text},
               {"fraFightSetting", Look::Caption}, {"lblBoardPattern(3)", Look::Text},
               {"optBoardPattern(3)", Look::Dot}, {"optBoardPattern(1)", Look::NoDot},
               {"optSenteGote(1)", Look::Dot}, {"optSenteGote(2)", Look::NoDot},
               {"lblSenteGote(1)", Look::Text}, {"cmdOk", Look::Text}};
    QTest::newRow("declined reply")
        << QStringLiteral("declined reply") << QSize(379, 183)
        << Parts {{"txtRecvMessage", Look::Text}, {"cmdOk", Look::Text}};
    // This state ends in neither "letter" nor "reply", which is what sends it to the last branch.
    QTest::newRow("challenge window")
        << QStringLiteral("challenge") << QSize(379, 260)
        << Parts {{"lstRunCompList", Look::Text}, {"lstRunCompList", Look::WhiteInside},
               {"lblUserNum", Look::Text}, {"cmdListUpdate", Look::Text}, {"Line1", Look::Text},
               {"txtSendMessage", Look::WhiteInside}, {"cmdConnect", Look::Text}};
}

void TestWindowLooks::eachStateLooksAsItShould()
{
    QFETCH(QString, state);
    QFETCH(QSize, size);
    QFETCH(Parts, parts);
    RecordingPeerSender sender;
    std::unique_ptr<QWidget> window;
    if (state.endsWith(QStringLiteral("letter"))) {
        auto *letter = new frmFight(sender);
        // The window is owned from here on, so a failed check that returns early still frees it.
        window.reset(letter);
        letter->setRecvInfo(QStringLiteral(u"BRAVO から挑戦状が届きました"));
        letter->txtRecvMessage->setPlainText(QStringLiteral(u"いざ勝負"));
        letter->show();
        if (state != QStringLiteral("sealed letter")) {
            QTest::mouseClick(letter->cmdReadMe, Qt::LeftButton);
            letter->txtSendMessage->setPlainText(QStringLiteral(u"受けて立つ"));
        }
        // Option 1 is chosen by default, as the opened letter row shows; clicking option 2 is what
        // greys the settings.
        if (state == QStringLiteral("declining letter"))
            QTest::mouseClick(letter->optFightSelect(2), Qt::LeftButton);
    } else if (state.endsWith(QStringLiteral("reply"))) {
        auto *reply = new frmResponse;
        window.reset(reply);
        reply->setRecvInfo(QStringLiteral(u"BRAVO から返事が届きました"));
        // The answer is set before cmdReadMe is clicked, because the opened layout depends on it:
        // 323 high when checked, 183 when not.
        reply->chkFightCheck->setChecked(state == QStringLiteral("accepted reply"));
        reply->optBoardPattern(3)->setChecked(true);
        reply->optSenteGote(1)->setChecked(true);
        reply->txtRecvMessage->setPlainText(QStringLiteral(u"よろしく"));
        reply->show();
        QTest::mouseClick(reply->cmdReadMe, Qt::LeftButton);
    } else {
        // An empty name file: the first activation queries nobody and shows no box.
        QFile names(mFolder.path() + QStringLiteral("/Compname.DAT"));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.close();
        auto *challenge = new frmChallenge(sender, {mFolder.path().toStdString()});
        window.reset(challenge);
        // Gives the list a row and the label a count, so there is black text to find in both.
        challenge->addRunningComputer(QStringLiteral("BRAVO"));
        challenge->txtSendMessage->setPlainText(QStringLiteral(u"勝負だ"));
        challenge->show();
    }
    // The unique_ptr deletes the window; if closing it deleted it as well, it would be freed
    // twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QImage image = window->grab().toImage();
    // Places are computed in window coordinates. An image of another size, such as a scaled one,
    // would make every later pixel check read the wrong spot.
    QCOMPARE(image.size(), size);
    for (const Part &part : parts) {
        const QRect place = PlaceOf(window.get(), part.name);
        // Catches a misspelt or missing control by name before any pixel is read from an empty
        // rectangle.
        QVERIFY2(!place.isEmpty(), part.name);
        const QString wrong = Verdict(image, place, part.look);
        // The look is printed as its number in the enum, counted from 0: Text is 0, Dot is 5,
        // Caption is 7.
        QVERIFY2(wrong.isEmpty(),
            qPrintable(QStringLiteral("%1 (look %2): %3")
                           .arg(QString::fromLatin1(part.name))
                           .arg(int(part.look))
                           .arg(wrong)));
    }
}

QTEST_MAIN(TestWindowLooks)
#include "test_window_looks.moc"
