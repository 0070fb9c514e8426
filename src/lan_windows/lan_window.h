// SPDX-License-Identifier: MIT
// What the LAN windows have in common: centred on the screen when first shown, a signal when
// they close (their owner counts the open ones), Escape to close them, and a screen reader that
// knows each one as a dialog with its title and what it is about.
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
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool mCentred = false;
};
