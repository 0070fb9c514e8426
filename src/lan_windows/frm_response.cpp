// SPDX-License-Identifier: MIT
#include "frm_response.h"

#include "caption_frame.h"
#include "pattern_name.h"
#include "received_letter.h"
#include "twips_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace {

QGroupBox *NewFrame(QWidget *parent, const QString &name, const QString &caption, int left, int top,
    int width, int height)
{
    auto *frame = new CaptionFrame(caption, parent);
    frame->setObjectName(name);
    frame->setFont(PGothicFont(9.75));
    PlaceTwips(frame, left, top, width, height);
    return frame;
}

struct Placed
{
    int optionLeft, optionWidth, labelLeft, labelWidth;
};

// Where the option of the pattern numbered i + 1 and its label stand in their frame: the four
// designed places, or for another count of patterns an even share of the frame's width.
Placed PatternPlace(std::size_t i)
{
    static constexpr std::array<Placed, 4> kDesigned = {{
        {630, 225, 945, 435},
        {1680, 285, 1995, 540},
        {2625, 285, 2940, 225},
        {3465, 285, 3780, 435},
    }};
    if constexpr (std::size_t(kPatternCount) == kDesigned.size())
        return kDesigned[i];
    const int share = (4845 - 2 * 210) / kPatternCount;
    const int left = 210 + int(i) * share;
    return {left, 285, left + 315, share - 315};
}

// An option without text of its own and the label beside it.
std::pair<QRadioButton *, QLabel *> NewLabelledOption(QWidget *parent, const QString &group,
    int index, const QString &text, int optionLeft, int optionWidth, int labelLeft, int labelWidth)
{
    auto *option = new QRadioButton(parent);
    option->setObjectName(QStringLiteral("opt%1(%2)").arg(group).arg(index));
    option->setFont(PGothicFont(9.75));
    // A disabled option ignores the user's clicks and keys, while setChecked() from code still
    // works.
    option->setEnabled(false);
    PlaceTwips(option, optionLeft, 210, optionWidth, 225);
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lbl%1(%2)").arg(group).arg(index));
    label->setFont(PGothicFont(9.75));
    PlaceTwips(label, labelLeft, 210, labelWidth, 225);
    label->setBuddy(option); // the caption-less option takes its name from the label
    return {option, label};
}

} // namespace

frmResponse::frmResponse(QWidget *parent) : ReceivedLetterWindow(3585, parent)
{
    setObjectName(QStringLiteral("frmResponse"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(u"挑戦状"));
    SetFixedWindow(this, 5685, 4845);

    // Tells the window which layout to open into; never shown.
    chkFightCheck = new QCheckBox(QStringLiteral(u"対戦フラグ"), this);
    chkFightCheck->setObjectName(QStringLiteral("chkFightCheck"));
    PlaceTwips(chkFightCheck, 4200, 210, 1170, 225);
    chkFightCheck->setVisible(false);

    fraFightSetting = NewFrame(this, QStringLiteral("fraFightSetting"),
        QStringLiteral(u"対戦設定内容"), 210, 2415, 5265, 1695);
    fraMasume = NewFrame(
        fraFightSetting, QStringLiteral("fraMasume"), QStringLiteral(u"桝目"), 210, 315, 4845, 540);
    fraSenteGote = NewFrame(fraFightSetting, QStringLiteral("fraSenteGote"),
        QStringLiteral(u"あなた"), 210, 945, 4845, 540);

    for (std::size_t i = 0; i < mOptBoardPattern.size(); ++i) {
        const Placed p = PatternPlace(i);
        std::tie(mOptBoardPattern[i], mLblBoardPattern[i])
            = NewLabelledOption(fraMasume, QStringLiteral("BoardPattern"), int(i + 1),
                PatternName(static_cast<std::int16_t>(i + 1)), p.optionLeft, p.optionWidth,
                p.labelLeft, p.labelWidth);
    }

    // The reader's point of view: the replying player's side 1 (moving first) makes the reader
    // 後手, so option 1 carries that label and option 2, "先手", stands left of it.
    std::tie(mOptSenteGote[1], mLblSenteGote[1]) = NewLabelledOption(
        fraSenteGote, QStringLiteral("SenteGote"), 2, QStringLiteral(u"先手"), 945, 285, 1260, 855);
    std::tie(mOptSenteGote[0], mLblSenteGote[0]) = NewLabelledOption(fraSenteGote,
        QStringLiteral("SenteGote"), 1, QStringLiteral(u"後手"), 2730, 225, 3045, 855);

    cmdOk = new QPushButton(QStringLiteral(u"ＯＫ"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setFont(GothicFont(11.25));
    PlaceTwips(cmdOk, 1995, 4305, 1695, 435);

    std::vector<QWidget *> tabOrder = {cmdReadMe, txtRecvMessage};
    tabOrder.insert(tabOrder.end(), mOptBoardPattern.begin(), mOptBoardPattern.end());
    tabOrder.insert(tabOrder.end(), {mOptSenteGote[1], mOptSenteGote[0], cmdOk});
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Each group is exclusive on its own; the frames' options are not the window's.
    auto *patternGroup = new QButtonGroup(this);
    for (QRadioButton *option : mOptBoardPattern)
        patternGroup->addButton(option);
    auto *sideGroup = new QButtonGroup(this);
    for (QRadioButton *option : mOptSenteGote)
        sideGroup->addButton(option);
    mOptBoardPattern[0]->setChecked(true);
    mOptSenteGote[1]->setChecked(true);

    connect(cmdReadMe, &QPushButton::clicked, this, &frmResponse::onReadMeClicked);
    connect(cmdOk, &QPushButton::clicked, this, &frmResponse::close);

    // Sealed.
    SetOuterHeight(this, 2625);
    txtRecvMessage->hide();
    lneSeparate->hide();
    fraFightSetting->hide();
    cmdOk->setEnabled(false);
}

QLabel *frmResponse::lblBoardPattern(int index) const
{
    return Numbered(mLblBoardPattern, index);
}

QLabel *frmResponse::lblSenteGote(int index) const
{
    return Numbered(mLblSenteGote, index);
}

void frmResponse::onReadMeClicked()
{
    txtRecvMessage->setAccessibleDescription(settingsSaid());
    openLetter();
    cmdOk->setEnabled(true);
    if (chkFightCheck->isChecked()) {
        GrowOnScreen(this, 5250);
        cmdOk->move(cmdOk->x(), Twips(4305));
        lneSeparate->show();
        fraFightSetting->show();
    } else {
        GrowOnScreen(this, 3150);
        cmdOk->move(cmdOk->x(), Twips(2205));
    }
}

QString frmResponse::settingsSaid() const
{
    if (!chkFightCheck->isChecked())
        return QStringLiteral(u"挑戦は断られました．");
    // The chosen options carry no text; their labels say what they stand for.
    const auto chosen = [](const auto &options, const auto &labels) {
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i]->isChecked())
                return labels[i]->text();
        return QString();
    };
    return QStringLiteral(u"挑戦は受け入れられました．%1：%2．%3：%4．")
        .arg(fraMasume->title(), chosen(mOptBoardPattern, mLblBoardPattern), fraSenteGote->title(),
            chosen(mOptSenteGote, mLblSenteGote));
}
