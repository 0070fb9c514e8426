// SPDX-License-Identifier: MIT
// Arbitrary sender names and messages through the real letter, reply and challenge windows,
// drawn on the offscreen platform. The first byte chooses the reply's values; the rest is the
// sender, a NUL, then the message, both read as a datagram's text is.
#include "board_patterns.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "peer_sender.h"
#include "peer_text.h"
#include "peer_windows_qt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class NoSender final : public PeerSender
{
public:
    void beginDiscovery() override { }
    void sendRunCheck(const std::string &) override { }
    bool askUnansweredAgain() override { return false; }
    void sendChallenger(const std::string &, const std::string &) override { }
    void sendResponse(
        const std::string &, std::int16_t, std::int16_t, std::int16_t, const std::string &) override
    {
    }
};

std::string FromWire(std::string_view bytes)
{
    return DecodePeerText(QByteArray(bytes.data(), qsizetype(bytes.size()))).toStdString();
}

// Opens the sealed letter and draws it; the sender line must be one line inside the window,
// without a control character, ending in the whole suffix.
template<typename Window>
void OpenAndDraw(const QString &suffix)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<Window *>(widget);
        if (!window)
            continue;
        const QString line = window->lblRecvInfo->text();
        if (!line.endsWith(suffix) || window->lblRecvInfo->geometry().right() >= window->width())
            std::abort();
        for (const QChar c : line) {
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                std::abort();
        }
        window->grab();
        window->cmdReadMe->click();
        window->grab();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t values = data[0];
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::size_t split = rest.find('\0');
    const std::string from = FromWire(rest.substr(0, split));
    const std::string message
        = split == std::string_view::npos ? std::string() : FromWire(rest.substr(split + 1));

    NoSender sender;
    {
        PeerWindowsQt windows(sender, {}, {});
        windows.openLetter(from, message);
        windows.openReply(from, std::int16_t(1 + values % 2),
            std::int16_t(1 + (values >> 1) % kPatternCount), std::int16_t(1 + (values >> 3) % 2),
            message);
        windows.addRunningComputer(from);
        OpenAndDraw<frmFight>(QStringLiteral(u" から挑戦状が届きました"));
        OpenAndDraw<frmResponse>(QStringLiteral(u" から返事が届きました"));
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->grab();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
