// SPDX-License-Identifier: MIT
// What the LAN windows have in common: centred on the screen when first shown, and a signal
// when they close (their owner counts the open ones).
#pragma once

#include <QWidget>

class LanWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LanWindow(QWidget *parent = nullptr);

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool mCentred = false;
};
