// SPDX-License-Identifier: MIT
// A frame of grouped options whose caption sits on its top edge, the edge running through the
// caption's middle; children are placed from the frame's own top. Without a caption, a control
// laid over the edge at the top reads as the caption.
#pragma once

#include <QGroupBox>

class CaptionFrame : public QGroupBox
{
public:
    explicit CaptionFrame(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
