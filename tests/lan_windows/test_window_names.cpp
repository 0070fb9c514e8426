// SPDX-License-Identifier: MIT
// The names a screen reader reads for the controls of the LAN windows and for a message box:
// text boxes and caption-less options by their labels, buttons by their captions.
#include "frm_challenge.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "lan_window_fakes.h"
#include "message_box.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QString NameOf(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// objectName=name of every control that a player reaches in the window.
QStringList Names(QWidget *window, const QStringList &controls)
{
    QStringList names;
    for (const QString &control : controls) {
        QWidget *widget = window->findChild<QWidget *>(control);
        names << control + QLatin1Char('=')
                + (widget ? NameOf(widget) : QStringLiteral("<missing>"));
    }
    return names;
}

} // namespace

class TestWindowNames : public QObject
{
    Q_OBJECT

private slots:
    void challengeWindow();
    void letterWindow();
    void replyWindow();
    void messageBox();
};

void TestWindowNames::challengeWindow()
{
    RecordingPeerSender sender;
    frmChallenge window(sender, {});
    QCOMPARE(Names(&window,
                 {QStringLiteral("lstRunCompList"), QStringLiteral("txtSendMessage"),
                     QStringLiteral("cmdListUpdate"), QStringLiteral("cmdConnect")}),
        QStringList({QStringLiteral("lstRunCompList=対戦できるコンピュータ"),
            QStringLiteral("txtSendMessage=送信メッセージ"), QStringLiteral("cmdListUpdate=更新"),
            QStringLiteral("cmdConnect=送る")}));
}

void TestWindowNames::letterWindow()
{
    RecordingPeerSender sender;
    frmFight window(sender);
    QCOMPARE(Names(&window,
                 {QStringLiteral("txtRecvMessage"), QStringLiteral("txtSendMessage"),
                     QStringLiteral("cmdReadMe"), QStringLiteral("cmdConnect")}),
        QStringList({QStringLiteral("txtRecvMessage=受信メッセージ："),
            QStringLiteral("txtSendMessage=送信メッセージ"), QStringLiteral("cmdReadMe=開封"),
            QStringLiteral("cmdConnect=送る")}));
    // Every option is named by its caption.
    for (QRadioButton *option : window.findChildren<QRadioButton *>())
        QVERIFY2(!NameOf(option).isEmpty(), qPrintable(option->objectName()));
}

void TestWindowNames::replyWindow()
{
    frmResponse window;
    QCOMPARE(Names(&window, {QStringLiteral("txtRecvMessage"), QStringLiteral("cmdReadMe")}),
        QStringList(
            {QStringLiteral("txtRecvMessage=受信メッセージ："), QStringLiteral("cmdReadMe=開封")}));
    // The options show no caption of their own; each takes the text of the label beside it.
    const QList<QRadioButton *> options = window.findChildren<QRadioButton *>();
    QVERIFY(options.size() >= 6);
    for (QRadioButton *option : options) {
        QVERIFY(option->text().isEmpty());
        QString label = option->objectName();
        label.replace(0, 3, QStringLiteral("lbl"));
        auto *beside = window.findChild<QLabel *>(label);
        QVERIFY2(beside, qPrintable(label));
        QCOMPARE(NameOf(option), beside->text());
    }
}

// The text is read from the box's label, and only there: a description with the same text
// made Orca read every box twice.
void TestWindowNames::messageBox()
{
    QString name;
    QString description;
    QStringList labels;
    QTimer::singleShot(50, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
                name = face->text(QAccessible::Name);
                description = face->text(QAccessible::Description);
                for (QLabel *label : box->findChildren<QLabel *>())
                    if (!label->text().isEmpty())
                        labels << QAccessible::queryAccessibleInterface(label)->text(
                            QAccessible::Name);
                box->button(QMessageBox::Ok)->click();
            }
    });
    ShowMessageBox(nullptr, QStringLiteral("入力箇所が不適切です．"), QMessageBox::Warning);
    QCOMPARE(name, QStringLiteral("Tekkoro"));
    QCOMPARE(description, QString());
    QCOMPARE(labels, QStringList {QStringLiteral("入力箇所が不適切です．")});
}

QTEST_MAIN(TestWindowNames)
#include "test_window_names.moc"
