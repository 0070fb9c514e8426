// SPDX-License-Identifier: MIT
#include "frm_board.h"

#include "bind_failure_text.h"
#include "board_cells.h"
#include "computer_name.h"
#include "engine.h"
#include "frm_about.h"
#include "frm_msg_board.h"
#include "game_texts.h"
#include "hint_search.h"
#include "japanese_fonts.h"
#include "menu_bar_style.h"
#include "message_box.h"
#include "pattern_name.h"
#include "peer_session.h"
#include "peer_windows_qt.h"
#include "program_exit.h"
#include "program_icon.h"
#include "spoken_notice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

bool gblnViewTop = false;

namespace {

QString FromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QAction *AddItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void AddSeparator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

// A checkable item whose check mark only the program moves, never the click itself.
QAction *AddCheckItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, action,
        [action](bool checked) { action->setChecked(!checked); });
    return action;
}

// One Japanese font for the menu bar, the status bar and its text, so start-up loads a single
// font file. Every text of this window (menu titles, turn texts) is in that font itself: with
// merging off, laying them out does not first rank every installed font for each script.
QFont BoardFont()
{
    QFont font = PGothicFont(9);
    const QStringList installed = QFontDatabase::families();
    const QStringList wanted = font.families();
    if (std::any_of(wanted.begin(), wanted.end(),
            [&installed](const QString &family) { return installed.contains(family); }))
        font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The computer's levels by strength, the original chooser first; the digit is the mnemonic.
const char16_t *const kLevelCaptions[] = {
    u"入門(&0)",
    u"初級(&1)",
    u"中級(&2)",
    u"上級(&3)",
    u"名人(&4)",
};
static_assert(std::size(kLevelCaptions) == engine::kMasterLevel + 1);

} // namespace

frmBoard::frmBoard(QWidget *parent, LanPorts ports) : QMainWindow(parent), mController(*this)
{
    setObjectName(QStringLiteral("frmBoard"));
    setWindowTitle(QStringLiteral("ﾃｯｺﾛ"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    setFont(BoardFont());

    mCells = new BoardCells(this);
    setCentralWidget(mCells);
    connect(mCells, &BoardCells::cellClicked, this,
        [this](int index) { mController.picBoard_Click(static_cast<std::int16_t>(index)); });
    // The arrow keys and Space reach the board as soon as the window is active.
    mCells->setFocus();

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("stbInformationBar"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusHeight);
    bar->setContentsMargins(0, 0, 0, 0);
    mStatus = new QLabel(bar);
    mStatus->setObjectName(QStringLiteral("stbInformation"));
    mStatus->setIndent(2);
    bar->addWidget(mStatus, 1);
    setStatusBar(bar);

    mNotices = new SpokenNotices(this);
    mHintSearch = new HintSearch(
        [](const Grid &grid, std::int16_t side, const std::atomic<bool> &cancel) {
            return engine::ChooseMove(grid, side, engine::kMasterLevel, &cancel).cell;
        },
        this);
    connect(mHintSearch, &HintSearch::found, this, &frmBoard::showHint);
    mSpeech.setSingleShot(true);
    connect(&mSpeech, &QTimer::timeout, this, &frmBoard::speakWhenIdle);

    buildMenus();
    mMenuBarAt100 = menuBar()->sizeHint().height();
    setFixedSize(BoardCells::kWidth, mMenuBarAt100 + BoardCells::kHeight + kStatusHeight);

    // Load.
    SetBoardDisplay(mCells);
    gstrCompName = ReadComputerName();
    mLan = std::make_unique<LanPlay>(
        mController, [this] { frmMsgBoard::showDefault(this, mPercent); }, ports);
    mLan->windows().setOwner(this);
    gblnViewTop = true;
    setTopmost(true);
    mViewtop->setChecked(true);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Wayland lets no program keep its window above the others: the item could only
        // pretend. Shown off and greyed, so that nobody counts on it.
        gblnViewTop = false;
        setTopmost(false);
        mViewtop->setChecked(false);
        mViewtop->setEnabled(false);
    }
    mController.Menu_Setting_Player_Type_Click(1);
    mController.Menu_Setting_Pattern_Type_Click(1);
    mCells->setCellsEnabled(false);
}

frmBoard::~frmBoard()
{
    mController.endSearch();
    // Before any widget goes: the search's thread ends here.
    mHintSearch->cancel();
    if (CurrentBoardDisplay() == mCells)
        SetBoardDisplay(nullptr);
}

void frmBoard::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setStyle(MenuBarStyle());

    QMenu *file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("Menu_File"));
    mStart = AddItem(file, "Menu_File_Start", QStringLiteral("開始(&S)"));
    mStop = AddItem(file, "Menu_File_Stop", QStringLiteral("中断(&E)"));
    mStop->setEnabled(false); // nothing to stop before the first game
    mUndo = AddItem(file, "Menu_File_Undo", QStringLiteral("待った(&U)"));
    mUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mUndo->setEnabled(false);
    mHint = AddItem(file, "Menu_File_Hint", QStringLiteral("ヒント(&H)"));
    mHint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    mHint->setEnabled(false);
    AddSeparator(file, "Menu_File_Dummy1");
    mChallenge = AddItem(file, "Menu_File_Challenge", QStringLiteral("挑戦状(&C)..."));
    AddSeparator(file, "Menu_File_Dummy2");
    QAction *end = AddItem(file, "Menu_File_End", QStringLiteral("ﾃｯｺﾛの終了(&X)"));

    QMenu *setting = bar->addMenu(QStringLiteral("設定(&S)"));
    setting->setObjectName(QStringLiteral("Menu_Setting"));
    mViewtop = AddCheckItem(
        setting, QStringLiteral("Menu_Setting_Viewtop"), QStringLiteral("常に手前に表示(&T)"));
    AddSeparator(setting, "Menu_Setting_Dummy");
    QMenu *player = setting->addMenu(QStringLiteral("ﾌﾟﾚｲﾔｰ(&P)"));
    player->setObjectName(QStringLiteral("Menu_Setting_Player"));
    const QString playerCaptions[]
        = {QStringLiteral("1PLAY(先手)"), QStringLiteral("1PLAY(後手)"), QStringLiteral("2PLAY")};
    for (int i = 1; i <= kMenuPlayerTypeCount; ++i) {
        QAction *item = AddCheckItem(
            player, QStringLiteral("Menu_Setting_Player_Type%1").arg(i), playerCaptions[i - 1]);
        item->setProperty("index", i);
        connect(item, &QAction::triggered, this, [this, i] {
            mController.Menu_Setting_Player_Type_Click(static_cast<std::int16_t>(i));
        });
        mPlayerTypes[static_cast<std::size_t>(i - 1)] = item;
    }
    QMenu *pattern = setting->addMenu(QStringLiteral("桝目(&T)"));
    pattern->setObjectName(QStringLiteral("Menu_Setting_Pattern"));
    for (int i = 1; i <= kPatternCount; ++i) {
        const auto number = static_cast<std::int16_t>(i);
        const QString caption = PatternName(number) + QStringLiteral("(&")
            + QLatin1Char(PatternOf(number).mnemonic) + QLatin1Char(')');
        QAction *item
            = AddCheckItem(pattern, QStringLiteral("Menu_Setting_Pattern_Type%1").arg(i), caption);
        item->setProperty("index", i);
        connect(item, &QAction::triggered, this, [this, i] {
            mController.Menu_Setting_Pattern_Type_Click(static_cast<std::int16_t>(i));
        });
        mPatternTypes[static_cast<std::size_t>(i - 1)] = item;
    }

    AddSeparator(setting, "Menu_Setting_Dummy2");
    // Off at every start, like the other settings.
    mMarks = AddCheckItem(
        setting, QStringLiteral("Menu_Setting_Marks"), QStringLiteral("置ける場所を表示(&M)"));
    buildSizeMenu(setting);
    QMenu *levels = setting->addMenu(QStringLiteral("ﾚﾍﾞﾙ(&L)"));
    levels->setObjectName(QStringLiteral("Menu_Setting_Level"));
    for (int level = 0; level <= engine::kMasterLevel; ++level) {
        QAction *item = AddCheckItem(levels, QStringLiteral("Menu_Setting_Level_Type%1").arg(level),
            QString::fromUtf16(kLevelCaptions[level]));
        item->setProperty("index", level);
        item->setChecked(level == mController.level());
        connect(item, &QAction::triggered, this, [this, level] {
            mController.setLevel(level);
            for (std::size_t i = 0; i < mLevels.size(); ++i)
                mLevels[i]->setChecked(static_cast<int>(i) == mController.level());
        });
        mLevels.push_back(item);
    }

    QMenu *help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("Menu_Help"));
    QAction *verinfo = AddItem(help, "Menu_Help_Verinfo", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));

    connect(mStart, &QAction::triggered, this, [this] { mController.Menu_File_Start_Click(); });
    connect(mStop, &QAction::triggered, this, [this] { mController.Menu_File_Stop_Click(); });
    connect(mUndo, &QAction::triggered, this, [this] { mController.Menu_File_Undo_Click(); });
    connect(mMarks, &QAction::triggered, this, &frmBoard::Menu_Setting_Marks_Click);
    connect(mHint, &QAction::triggered, this, &frmBoard::Menu_File_Hint_Click);
    connect(mChallenge, &QAction::triggered, this, &frmBoard::Menu_File_Challenge_Click);
    connect(end, &QAction::triggered, this, &QWidget::close);
    connect(mViewtop, &QAction::triggered, this, &frmBoard::Menu_Setting_Viewtop_Click);
    connect(verinfo, &QAction::triggered, this, &frmBoard::Menu_Help_Verinfo_Click);

    // Whatever the application's style, the menus draw their check marks the same way.
    for (QMenu *menu : bar->findChildren<QMenu *>())
        menu->setStyle(MenuBarStyle());
}

QAction *frmBoard::menuItem(MenuItem item, int index) const
{
    switch (item) {
    case MenuItem::Menu_File_Start:
        return mStart;
    case MenuItem::Menu_File_Stop:
        return mStop;
    case MenuItem::Menu_File_Challenge:
        return mChallenge;
    case MenuItem::Menu_Setting_Player_Type:
        return index >= 1 && index <= kMenuPlayerTypeCount
            ? mPlayerTypes[static_cast<std::size_t>(index - 1)]
            : nullptr;
    case MenuItem::Menu_Setting_Pattern_Type:
        return IsPattern(index) ? mPatternTypes[static_cast<std::size_t>(index - 1)] : nullptr;
    case MenuItem::Menu_File_Undo:
        return mUndo;
    }
    return nullptr;
}

void frmBoard::setTopmost(bool topmost)
{
    // Before the first show the flag is only recorded: setting it on an unmapped native
    // window would make Qt build that window a second time when it is shown.
    if (!windowHandle()) {
        setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
        return;
    }
    // On the native window, so the board is neither hidden, moved nor resized.
    windowHandle()->setFlag(Qt::WindowStaysOnTopHint, topmost);
}

bool frmBoard::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // Sent to the window system before the caller answers the second copy, whose box must
    // come after it and so above it.
    QGuiApplication::sync();
    return gblnViewTop;
}

void frmBoard::setStatusText(const std::string &text)
{
    mStatus->setText(FromUtf8(text));
    mCommentary.addTurn(text);
    if (!mSpeech.isActive())
        mSpeech.start(0);
}

void frmBoard::setBusyPointer(bool hourglass)
{
    setCursor(hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
}

void frmBoard::setCellsEnabled(bool enabled)
{
    mCells->setCellsEnabled(enabled);
}

void frmBoard::setMenuEnabled(MenuItem item, std::int16_t index, bool enabled)
{
    if (QAction *action = menuItem(item, index))
        action->setEnabled(enabled);
}

void frmBoard::setMenuChecked(MenuItem item, std::int16_t index, bool checked)
{
    if (QAction *action = menuItem(item, index))
        action->setChecked(checked);
}

void frmBoard::showBanner(const std::string &text, int intervalMs)
{
    mCommentary.addPass(text);
    frmMsgBoard::showText(this, FromUtf8(text), intervalMs, mPercent);
}

void frmBoard::showMessageBox(const std::string &text, MessageIcon icon)
{
    // The moves before the box, then the box, which the screen reader reads by itself.
    mCommentary.dropTurn();
    speakNow();
    QMessageBox::Icon shown = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Exclamation:
        shown = QMessageBox::Warning;
        break;
    case MessageIcon::Critical:
        shown = QMessageBox::Critical;
        break;
    case MessageIcon::Information:
        break;
    }
    ShowMessageBox(this, FromUtf8(text), shown, BoxBlocks::Nothing, BoxStacking::OverOwner,
        ScaleFactor(mPercent));
}

void frmBoard::reportMove(std::int16_t side, std::int16_t index, std::int16_t turned)
{
    mCommentary.addMove(side, index, turned);
    if (!mSpeech.isActive())
        mSpeech.start(0);
}

void frmBoard::showLegalMoves(std::int16_t side, const std::vector<std::int16_t> &cells)
{
    // Any change of the position or the turn: the hint is of the one before.
    mHintSearch->cancel();
    mHintCell = 0;
    mMovingSide = side;
    mLegalCells = cells;
    mHint->setEnabled(side != 0 && !IsMatchPlayerType(mController.playerType()));
    showMarks();
    if (side != 0 && mMarks->isChecked()) {
        mCommentary.addToTurn(MoveCountText(static_cast<int>(cells.size())));
        if (!mSpeech.isActive())
            mSpeech.start(0);
    }
}

void frmBoard::reportTakeBack(int moves)
{
    mCommentary.addNote(TakeBackText(moves));
    if (!mSpeech.isActive())
        mSpeech.start(0);
}

void frmBoard::showMarks()
{
    mCells->setMoveMarks(
        mMarks->isChecked() && mMovingSide != 0 ? mLegalCells : std::vector<std::int16_t> {},
        mHintCell);
}

void frmBoard::Menu_File_Hint_Click()
{
    if (mMovingSide == 0 || IsMatchPlayerType(mController.playerType()))
        return;
    // The board stays live: a move played meanwhile cancels the search.
    mHintSearch->start(gintBoard, mMovingSide);
}

void frmBoard::showHint(std::int16_t cell)
{
    if (mMovingSide == 0 || cell < 1 || cell > kCellCount)
        return;
    mHintCell = cell;
    showMarks();
    std::int16_t x = 0;
    std::int16_t y = 0;
    ConvertPos(x, y, cell, 2);
    mNotices->say(QString::fromUtf8(HintText(x, y)));
}

void frmBoard::Menu_Setting_Marks_Click()
{
    mMarks->setChecked(!mMarks->isChecked());
    showMarks();
    // Chosen in the middle of a turn: the count is said at once.
    if (mMarks->isChecked() && mMovingSide != 0)
        mNotices->say(QString::fromUtf8(MoveCountText(static_cast<int>(mLegalCells.size()))));
}

void frmBoard::speakWhenIdle()
{
    // A turn cycle yields while it draws: its lines wait for its end, and go as one.
    if (mController.busy()) {
        mSpeech.start(50);
        return;
    }
    speakNow();
}

void frmBoard::speakNow()
{
    mSpeech.stop();
    if (mCommentary.empty())
        return;
    QString text;
    for (const std::string &line : mCommentary.take())
        text += FromUtf8(line);
    mNotices->say(text);
}

void frmBoard::sendMove(std::int16_t index)
{
    mLan->session().sendPut(index);
}

void frmBoard::awaitSearch(SearchRunner &search)
{
    // The window lives while the computer thinks; a Stop, a new game, another level or the
    // window closing ends the search (GameController), and its end wakes this loop.
    QEventLoop loop;
    search.setFinishedHook(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    if (!search.finished())
        loop.exec();
    search.setFinishedHook({});
}

void frmBoard::Menu_File_Challenge_Click()
{
    mLan->windows().showChallengeWindow();
}

void frmBoard::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (windowHandle())
        connect(windowHandle(), &QWindow::screenChanged, this, &frmBoard::offerSizesThatFit,
            Qt::UniqueConnection);
    offerSizesThatFit();
    // Posted from the first show, not from the constructor: the start position yields to
    // window events, and the box would come up there, over a board not yet drawn or shown.
    if (!mPortsReported && !mLan->link().isBound()) {
        mPortsReported = true;
        QTimer::singleShot(0, this, &frmBoard::reportUnboundPorts);
    }
}

void frmBoard::reportUnboundPorts()
{
    // Once, after the window is up; local play goes on without the LAN.
    ShowMessageBox(this, BindFailureText(mLan->link().bindFailures()), QMessageBox::Warning);
}

void frmBoard::Menu_Setting_Viewtop_Click()
{
    gblnViewTop = !gblnViewTop;
    setTopmost(gblnViewTop);
    mViewtop->setChecked(gblnViewTop);
}

void frmBoard::Menu_Help_Verinfo_Click()
{
    frmAbout::open(this);
}

void frmBoard::closeEvent(QCloseEvent *event)
{
    // Whatever is running (a move, a search, a message box), the program ends here; the
    // search's thread first.
    mController.endSearch();
    event->accept();
    ExitProgram(0);
}

void frmBoard::buildSizeMenu(QMenu *setting)
{
    QMenu *sizes = setting->addMenu(QStringLiteral("盤の大きさ(&Z)"));
    sizes->setObjectName(QStringLiteral("Menu_Setting_Size"));
    // The mnemonic on a digit of each caption, none twice.
    const QString captions[] = {QStringLiteral("&100 %"), QStringLiteral("1&50 %"),
        QStringLiteral("&200 %"), QStringLiteral("&300 %")};
    for (std::size_t i = 0; i < kBoardPercents.size(); ++i) {
        const int percent = kBoardPercents[i];
        QAction *item
            = AddCheckItem(sizes, QStringLiteral("Menu_Setting_Size%1").arg(percent), captions[i]);
        item->setProperty("percent", percent);
        item->setChecked(percent == mPercent);
        connect(item, &QAction::triggered, this, [this, percent] { setBoardPercent(percent); });
        mSizes[i] = item;
    }
    connect(sizes, &QMenu::aboutToShow, this, &frmBoard::offerSizesThatFit);
}

void frmBoard::offerSizesThatFit()
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
    const auto fits
        = BoardPercentsThatFit(shownOn->availableGeometry().size(), frame, mMenuBarAt100);
    int largest = kNormalBoardPercent;
    bool currentFits = true;
    for (std::size_t i = 0; i < kBoardPercents.size(); ++i) {
        mSizes[i]->setEnabled(fits[i]);
        if (fits[i])
            largest = kBoardPercents[i];
        else if (kBoardPercents[i] == mPercent)
            currentFits = false;
    }
    if (!currentFits)
        setBoardPercent(largest);
}

void frmBoard::setBoardPercent(int percent)
{
    if (std::find(kBoardPercents.begin(), kBoardPercents.end(), percent) == kBoardPercents.end())
        return;
    for (QAction *item : mSizes)
        item->setChecked(item->property("percent").toInt() == percent);
    if (percent == mPercent)
        return;
    mPercent = percent;
    const qreal factor = ScaleFactor(percent);
    QFont font = BoardFont();
    if (percent != kNormalBoardPercent)
        font.setPointSizeF(font.pointSizeF() * factor);
    setFont(font);
    // The menus are windows of their own, in the application's font unless given one.
    for (QMenu *menu : menuBar()->findChildren<QMenu *>()) {
        if (percent == kNormalBoardPercent) {
            menu->setFont(QFont());
            continue;
        }
        QFont menuFont = QApplication::font(menu);
        menuFont.setPointSizeF(menuFont.pointSizeF() * factor);
        menu->setFont(menuFont);
    }
    mCells->setPercent(percent);
    statusBar()->setFixedHeight(ScaledPixels(kStatusHeight, percent));
    mStatus->setIndent(ScaledPixels(2, percent));
    setFixedSize(BoardClientSize(percent, menuBar()->sizeHint().height()));
    keepOnScreen();
}

void frmBoard::keepOnScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn || !isVisible())
        return;
    // The window grows to the right and down from where it is; what would leave the screen
    // comes back onto it, the top left corner last.
    const QRect area = shownOn->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size() + size();
    QPoint at = frameGeometry().topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    if (at != frameGeometry().topLeft())
        move(at);
}
