// SPDX-License-Identifier: MIT
#include "frm_about.h"

#include "program_icon.h"
#include "view_top.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<frmAbout> gAbout;

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

frmAbout *frmAbout::open(QWidget *owner)
{
    if (!gAbout)
        gAbout = new frmAbout(owner);
    gAbout->show();
    gAbout->raise();
    gAbout->activateWindow();
    return gAbout;
}

frmAbout *frmAbout::loaded()
{
    return gAbout;
}

QString frmAbout::versionText()
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
        .arg(TEKKORO_VERSION_MAJOR)
        .arg(TEKKORO_VERSION_MINOR)
        .arg(TEKKORO_VERSION_PATCH);
}

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    if (gblnViewTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(QStringLiteral("Tekkoro") + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    setWindowIcon(ProgramIcon());
    setFixedSize(344, 88);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    icon->setGeometry(16, 16, 32, 32);

    MakeLabel(this, "lblTitle", QStringLiteral("Tekkoro"), QRect(63, 14, 70, 18));
    MakeLabel(this, "lblVersion", versionText(), QRect(133, 14, 133, 15));
    MakeLabel(
        this, "lblDescription", QStringLiteral("赤と白の石で遊ぶリバーシ"), QRect(63, 35, 259, 15));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(136, 56, 73, 23);
    ok->setDefault(true);
    // Enter presses the default button; Esc rejects, which closes the window just the same.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
