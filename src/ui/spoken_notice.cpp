// SPDX-License-Identifier: MIT
#include "spoken_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

class Notice final : public QWidget
{
    Q_OBJECT

public:
    explicit Notice(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("spokenNotice"));
        setFixedSize(0, 0);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
};

QAccessibleInterface *NoticeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Notice"))
        if (auto *notice = qobject_cast<Notice *>(object))
            return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

} // namespace

SpokenNotices::SpokenNotices(QWidget *window) : QObject(window)
{
    static const bool installed = [] {
        QAccessible::installFactory(NoticeFactory);
        return true;
    }();
    Q_UNUSED(installed);
    for (QWidget *&notice : mNotices)
        notice = new Notice(window);
}

void SpokenNotices::say(const QString &text)
{
    QWidget *notice = mNotices[mNext];
    mNext = (mNext + 1) % mNotices.size();
    // Shown again only from hidden: the showing is what a screen reader hears.
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();
}

#include "spoken_notice.moc"
