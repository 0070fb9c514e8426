// SPDX-License-Identifier: MIT
// The box of a received message: read-only, its caret moved by the keys, and told to a screen
// reader by an interface of its own that keeps every offset it is asked about within the text
// (the toolkit's own warns on stderr for the offset just past the end, which a screen reader's
// review asks for).
#pragma once

#include <QPlainTextEdit>

class ReceivedMessageBox final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ReceivedMessageBox(QWidget *parent = nullptr);
};
