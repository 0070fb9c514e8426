// SPDX-License-Identifier: MIT
#include "frm_fight.h"

#include "caption_frame.h"
#include "comma_filter.h"
#include "datagram_limit.h"
#include "own_name.h"
#include "pattern_name.h"
#include "peer_message.h"
#include "peer_sender.h"
#include "received_letter.h"
#include "twips_layout.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <span>
#include <vector>

namespace {

// An option that takes a click anywhere on the width the layout gives it, not only on its
// circle and text.
class LaidOutOption final : public QRadioButton
{
public:
    LaidOutOption(const QString &text, QWidget *parent) : QRadioButton(text, parent) { }

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

QRadioButton *NewOption(
    QWidget *parent, const QString &name, const QString &text, int left, int top, int width)
{
    auto *option = new LaidOutOption(text, parent);
    option->setObjectName(name);
    option->setFont(PGothicFont(9.75));
    PlaceTwips(option, left, top, width, 225);
    return option;
}

// Where the option of the pattern numbered i + 1 stands in its frame: the four designed places,
// or for another count of patterns an even share of the frame's width.
int PatternOptionLeft(std::size_t i)
{
    static constexpr std::array<int, 4> kDesigned = {735, 1680, 2625, 3465};
    if constexpr (std::size_t(kPatternCount) == kDesigned.size())
        return kDesigned[i];
    return 210 + int(i) * (4845 - 2 * 210) / kPatternCount;
}

QGroupBox *NewFrame(QWidget *parent, const QString &name, const QString &caption, int left, int top)
{
    auto *frame = new CaptionFrame(caption, parent);
    frame->setObjectName(name);
    frame->setFont(PGothicFont(9.75));
    PlaceTwips(frame, left, top, 4845, 540);
    return frame;
}

} // namespace

frmFight::frmFight(PeerSender &sender, QWidget *parent)
    : ReceivedLetterWindow(3375, parent), mSender(sender)
{
    setObjectName(QStringLiteral("frmFight"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(u"挑戦状"));
    SetFixedWindow(this, 5685, 6735);

    fraFightSetting = new CaptionFrame(QString(), this);
    fraFightSetting->setObjectName(QStringLiteral("fraFightSetting"));
    fraFightSetting->setFont(PGothicFont(9.75));
    PlaceTwips(fraFightSetting, 210, 2730, 5265, 1695);

    mOptFightSelect[1] = NewOption(this, QStringLiteral("optFightSelect(2)"),
        QStringLiteral(u"まだ戦うときではない"), 315, 2415, 2115);
    mOptFightSelect[0] = NewOption(this, QStringLiteral("optFightSelect(1)"),
        QStringLiteral(u"返り討ちにしてくれるわ！"), 315, 2730, 2430);
    // Drawn over the frame's top edge, hiding the edge behind its text.
    mOptFightSelect[0]->setAutoFillBackground(true);
    mOptFightSelect[0]->raise();

    fraMasume
        = NewFrame(fraFightSetting, QStringLiteral("fraMasume"), QStringLiteral(u"桝目"), 210, 315);
    for (std::size_t i = 0; i < mOptBoardPattern.size(); ++i)
        mOptBoardPattern[i] = NewOption(fraMasume, QStringLiteral("optBoardPattern(%1)").arg(i + 1),
            PatternName(static_cast<std::int16_t>(i + 1)), PatternOptionLeft(i), 210, 855);

    fraSenteGote = NewFrame(
        fraFightSetting, QStringLiteral("fraSenteGote"), QStringLiteral(u"先手／後手"), 210, 945);
    mOptSenteGote[0] = NewOption(
        fraSenteGote, QStringLiteral("optSenteGote(1)"), QStringLiteral(u"先手"), 945, 210, 1170);
    mOptSenteGote[1] = NewOption(
        fraSenteGote, QStringLiteral("optSenteGote(2)"), QStringLiteral(u"後手"), 2730, 210, 1170);

    // The numbers of a reply are one digit each, whatever is chosen.
    std::tie(lblSendMessage, txtSendMessage, lblTooLong, std::ignore)
        = NewSendMessageBox(this, 4620, 1170, [this](const std::string &text) {
              return FormatResponse(mstrConnectCompName, gstrCompName, 1, 1, 1, text);
          });

    cmdConnect = new QPushButton(QStringLiteral(u"送る"), this);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdConnect->setFont(GothicFont(11.25));
    PlaceTwips(cmdConnect, 1995, 6195, 1695, 435);

    std::vector<QWidget *> tabOrder
        = {cmdReadMe, txtRecvMessage, mOptFightSelect[1], mOptFightSelect[0]};
    tabOrder.insert(tabOrder.end(), mOptBoardPattern.begin(), mOptBoardPattern.end());
    tabOrder.insert(
        tabOrder.end(), {mOptSenteGote[0], mOptSenteGote[1], txtSendMessage, cmdConnect});
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Each group is exclusive on its own; the frames' options are not the window's.
    for (const auto &group : {std::span<QRadioButton *const>(mOptFightSelect),
             std::span<QRadioButton *const>(mOptBoardPattern),
             std::span<QRadioButton *const>(mOptSenteGote)}) {
        auto *buttons = new QButtonGroup(this);
        for (QRadioButton *option : group)
            buttons->addButton(option);
    }
    mOptFightSelect[0]->setChecked(true);
    mOptBoardPattern[0]->setChecked(true);
    mOptSenteGote[0]->setChecked(true);

    connect(cmdReadMe, &QPushButton::clicked, this, &frmFight::onReadMeClicked);
    connect(mOptFightSelect[0], &QRadioButton::toggled, this, &frmFight::onFightSelectToggled);
    connect(cmdConnect, &QPushButton::clicked, this, &frmFight::onConnectClicked);

    // Sealed: only the sender line and "開封" are in view.
    SetOuterHeight(this, 2625);
    txtRecvMessage->hide();
    lneSeparate->hide();
    setChoicesEnabled(false);
}

QRadioButton *frmFight::optFightSelect(int index) const
{
    return Numbered(mOptFightSelect, index);
}

void frmFight::setChoicesEnabled(bool enabled)
{
    for (QRadioButton *option : mOptFightSelect)
        option->setEnabled(enabled);
    setSettingsEnabled(enabled);
    txtSendMessage->setEnabled(enabled);
    cmdConnect->setEnabled(enabled);
}

void frmFight::setSettingsEnabled(bool enabled)
{
    for (QRadioButton *option : mOptBoardPattern)
        option->setEnabled(enabled);
    for (QRadioButton *option : mOptSenteGote)
        option->setEnabled(enabled);
}

void frmFight::onReadMeClicked()
{
    openLetter();
    lneSeparate->show();
    setChoicesEnabled(true);
    mOpened = true;
    GrowOnScreen(this, 7140);
}

void frmFight::onFightSelectToggled()
{
    // The settings follow accept/decline; their selections stay as they are.
    if (mOpened)
        setSettingsEnabled(mOptFightSelect[0]->isChecked());
}

void frmFight::onConnectClicked()
{
    // Read whether or not the options are enabled: a decline carries what happens to be chosen.
    const std::int16_t answer = mOptFightSelect[0]->isChecked() ? 1 : 2;
    std::int16_t pattern = 1;
    for (std::size_t i = 0; i < mOptBoardPattern.size(); ++i) {
        if (mOptBoardPattern[i]->isChecked()) {
            pattern = std::int16_t(i + 1);
            break;
        }
    }
    const std::int16_t side = mOptSenteGote[0]->isChecked() ? 1 : 2;
    mSender.sendResponse(
        mstrConnectCompName, answer, pattern, side, txtSendMessage->toPlainText().toStdString());
    close();
}
