// SPDX-License-Identifier: MIT
#include "frm_challenge.h"

#include "address_policy.h"
#include "comma_filter.h"
#include "compname_file.h"
#include "datagram_limit.h"
#include "found_computers.h"
#include "message_box.h"
#include "name_scripts.h"
#include "own_name.h"
#include "peer_message.h"
#include "peer_sender.h"
#include "peer_text.h"
#include "twips_layout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

#include <QTimer>
#include <algorithm>

namespace {

// How many computers these addresses are; one computer's IPv4 and IPv6 addresses count once,
// so only one family is counted: IPv4 when there is one.
std::size_t DistinctHosts(const std::vector<sockaddr_storage> &addresses)
{
    const bool ipv4 = std::any_of(addresses.begin(), addresses.end(),
        [](const sockaddr_storage &a) { return a.ss_family == AF_INET; });
    std::vector<sockaddr_storage> hosts;
    for (const sockaddr_storage &address : addresses) {
        if (address.ss_family != (ipv4 ? AF_INET : AF_INET6))
            continue;
        if (std::none_of(hosts.begin(), hosts.end(),
                [&](const sockaddr_storage &h) { return IsSameHost(h, address); }))
            hosts.push_back(address);
    }
    return hosts.size();
}

} // namespace

std::vector<std::string> DefaultCompnameFolders()
{
    // The program's folder (a copy run from its build folder), then the user's configuration
    // folder, then the system's ($XDG_CONFIG_DIRS, /etc/xdg by default): a list for every user.
    std::vector<std::string> folders {
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()};
    const QStringList configs
        = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &config : configs)
        folders.push_back(QFile::encodeName(config + QStringLiteral("/tekkoro")).toStdString());
    return folders;
}

frmChallenge::frmChallenge(PeerSender &sender, std::vector<std::string> compnameFolders,
    const FoundComputers *found, QWidget *parent)
    : LanWindow(parent), mSender(sender), mCompnameFolders(std::move(compnameFolders)),
      mFound(found)
{
    setObjectName(QStringLiteral("frmChallenge"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(u"挑戦状"));
    SetFixedWindow(this, 5685, 3900);

    lstRunCompList = new QListWidget(this);
    lstRunCompList->setObjectName(QStringLiteral("lstRunCompList"));
    lstRunCompList->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRunCompList->setSortingEnabled(false);
    lstRunCompList->setFont(GothicFont(9.75));
    // The list has no caption on screen; a screen reader still says what it lists.
    lstRunCompList->setAccessibleName(QStringLiteral(u"対戦できるコンピュータ"));
    PlaceTwips(lstRunCompList, 210, 210, 3585, 1035);

    lblUserNum = new QLabel(QStringLiteral(u"ユーザ数"), this);
    lblUserNum->setObjectName(QStringLiteral("lblUserNum"));
    lblUserNum->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblUserNum->setAlignment(Qt::AlignCenter);
    lblUserNum->setFont(GothicFont(11.25));
    PlaceTwips(lblUserNum, 3990, 210, 1485, 330);

    cmdListUpdate = new QPushButton(QStringLiteral(u"更新"), this);
    cmdListUpdate->setObjectName(QStringLiteral("cmdListUpdate"));
    cmdListUpdate->setFont(GothicFont(9.75));
    PlaceTwips(cmdListUpdate, 4200, 735, 1065, 435);

    Line1 = NewLine(this, 0, 1365, 5670);
    Line1->setObjectName(QStringLiteral("Line1"));

    std::tie(lblSendMessage, txtSendMessage, lblTooLong, mLimit)
        = NewSendMessageBox(this, 1575, 1380, [this](const std::string &text) {
              return FormatChallenger(selectedName(), gstrCompName, text);
          });

    cmdConnect = new QPushButton(QStringLiteral(u"送る"), this);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdConnect->setFont(GothicFont(11.25));
    PlaceTwips(cmdConnect, 1995, 3360, 1695, 435);

    setTabOrder(lstRunCompList, cmdListUpdate);
    setTabOrder(cmdListUpdate, txtSendMessage);
    setTabOrder(txtSendMessage, cmdConnect);

    mRetry = new QTimer(this);
    mRetry->setSingleShot(true);
    mRetry->setInterval(kRetryIntervalMs);
    connect(mRetry, &QTimer::timeout, this, &frmChallenge::onRetry);
    connect(cmdListUpdate, &QPushButton::clicked, this, &frmChallenge::onListUpdateClicked);
    connect(cmdConnect, &QPushButton::clicked, this, &frmChallenge::onConnectClicked);
    if (mFound) {
        connect(mFound, &FoundComputers::computerFound, this, [this](const QString &name) {
            if (mRunStarted)
                askFoundComputer(name.toStdString());
        });
        // A computer whose game has quit withdraws its service: it leaves the list.
        connect(mFound, &FoundComputers::computerGone, this, &frmChallenge::removeComputer);
        connect(mFound, &FoundComputers::computerChanged, this, [this](const QString &name) {
            for (int row = 0; row < lstRunCompList->count(); ++row) {
                QListWidgetItem *item = lstRunCompList->item(row);
                if (item->data(Qt::UserRole).toString() == name)
                    item->setText(shownName(name));
            }
        });
    }
}

void frmChallenge::addRunningComputer(const QString &name)
{
    // A look-alike of another name is shown so that it differs; the name itself is challenged.
    auto *item = new QListWidgetItem(shownName(name));
    item->setData(Qt::UserRole, name);
    lstRunCompList->addItem(item);
    lblUserNum->setText(QStringLiteral(u"ユーザ数：") + QString::number(lstRunCompList->count()));
}

QString frmChallenge::shownName(const QString &name) const
{
    QString shown = NameForPicking(name);
    // Two computers publish one name (a host renamed by its daemon keeps the game's): the
    // player is told, since a letter reaches only one of them.
    const std::size_t computers
        = mFound ? DistinctHosts(mFound->addressesOf(name.toStdString())) : 0;
    if (computers >= 2)
        shown += QStringLiteral(u"（同名 %1台）").arg(computers);
    return shown;
}

void frmChallenge::removeComputer(const QString &name)
{
    bool removed = false;
    for (int row = lstRunCompList->count() - 1; row >= 0; --row) {
        if (lstRunCompList->item(row)->data(Qt::UserRole).toString() == name) {
            delete lstRunCompList->takeItem(row);
            removed = true;
        }
    }
    if (removed)
        lblUserNum->setText(
            QStringLiteral(u"ユーザ数：") + QString::number(lstRunCompList->count()));
}

bool frmChallenge::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && mblnFirstActivate) {
        mblnFirstActivate = false;
        // Right after the activation, not inside it: the run may show a box and close the
        // window, which must not happen while the activation is still being delivered.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window = QPointer<frmChallenge>(this)] {
                if (window)
                    window->runDiscovery(
                        QStringLiteral(u"端末名ファイルが存在しません．[COMPNAME.DAT]"));
            },
            Qt::QueuedConnection);
    }
    return handled;
}

void frmChallenge::runDiscovery(const QString &absentFileText)
{
    // A file that is there but cannot be read is treated like a missing one.
    const auto names = ReadCompnameFile(mCompnameFolders);
    const bool browsing = mFound && mFound->serviceIsRunning();
    if (!names && !browsing) {
        const QPointer<frmChallenge> alive(this);
        ShowMessageBox(this, absentFileText, QMessageBox::Critical, BoxBlocks::Owner);
        if (alive)
            close();
        return;
    }
    setCursor(Qt::WaitCursor);
    mSender.beginDiscovery();
    mRunStarted = true;
    mAskedInRun.clear();
    // The file's names first, as they stand (a name listed twice is asked twice).
    for (const std::string &line : names.value_or(std::vector<std::string>())) {
        const std::string name = DecodePeerText(QByteArray::fromStdString(line)).toStdString();
        if (name == gstrCompName)
            continue;
        mAskedInRun.insert(name);
        mSender.sendRunCheck(name);
    }
    if (browsing) {
        for (const std::string &name : mFound->names())
            askFoundComputer(name);
    }
    unsetCursor();
    mRetriesLeft = kRunCheckRetries;
    mAskedAgain = false;
    mRetry->start();
}

void frmChallenge::onRetry()
{
    if (mRetriesLeft > 0) {
        --mRetriesLeft;
        if (mSender.askUnansweredAgain()) {
            mAskedAgain = true;
            mRetry->start();
        }
        return;
    }
    // Asked and asked again, and nobody answered: not a bare caption, a count of none.
    if (mAskedAgain && lstRunCompList->count() == 0)
        lblUserNum->setText(QStringLiteral(u"ユーザ数：0"));
}

void frmChallenge::askFoundComputer(const std::string &name)
{
    if (name == gstrCompName || !mAskedInRun.insert(name).second)
        return;
    mSender.sendRunCheck(name);
}

void frmChallenge::onListUpdateClicked()
{
    lstRunCompList->clear();
    runDiscovery(QStringLiteral(u"端末名ファイルが存在しません．"));
}

std::string frmChallenge::selectedName() const
{
    const QList<QListWidgetItem *> selected = lstRunCompList->selectedItems();
    if (selected.isEmpty())
        return {};
    const QVariant name = selected.first()->data(Qt::UserRole);
    return (name.isValid() ? name.toString() : selected.first()->text()).toStdString();
}

void frmChallenge::onConnectClicked()
{
    if (lstRunCompList->selectedItems().isEmpty())
        return;
    // The box was kept to what fits with the name chosen then; a longer name may be chosen now.
    const QString text = txtSendMessage->toPlainText();
    if (!mLimit->fits(text)) {
        mLimit->showHint();
        return;
    }
    mSender.sendChallenger(selectedName(), text.toStdString());
    close();
}
