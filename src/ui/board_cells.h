// SPDX-License-Identifier: MIT
// The 64 picture cells of the board and the board display they give the rules; the arrow keys
// move a focus cell over them and Space or Enter plays it as a click would.
#pragma once

#include "board_display.h"
#include "board_scale.h"
#include "stone_pictures.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

// Time each reversal frame stays on screen, so all nine are seen.
inline constexpr double kFrameSeconds = 0.02;

// One cell `picBoard(index)`: 22 x 22 with a one-pixel border round its 20 x 20 picture, at
// 100 %; larger sizes draw the same cell afresh at their scale.
class BoardCell final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)

public:
    static constexpr int kSize = 22;

    BoardCell(int index, QWidget *parent);

    int index() const { return mIndex; }
    // Puts the cell at `geometry`, drawn at `percent` from `origin` (its own coordinates; the
    // grid lines of a scaled board may fall between pixels, and each edge rounds its own place).
    void setPlace(const QRect &geometry, QPointF origin, int percent);
    int percent() const { return mPercent; }
    // Where the 22 x 22 cell lies in the cell's own coordinates, scaled.
    QTransform cellTransform() const;
    StonePicture picture() const { return mPicture; }
    void setPicture(StonePicture picture);
    void setVisible(bool visible) override;
    // The frame of the keyboard's focus cell.
    bool focusMarked() const { return mFocusMarked; }
    void setFocusMarked(bool marked);
    // Marks that help the player: a stone may go here; the hint's move.
    bool legalMarked() const { return mLegalMarked; }
    bool hintMarked() const { return mHintMarked; }
    void setMarks(bool legal, bool hint);
    // What a screen reader says: the place and what lies there, as "4 の 5、赤", and the marks,
    // as "4 の 5、空き、置けます".
    QString accessibleCellName() const;

signals:
    void clicked(int index);
    // After every paint, with the picture painted; lets tests follow the animation.
    void painted(StonePicture picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void announceName();

    int mIndex;
    int mPercent = kNormalBoardPercent;
    QPointF mOrigin;
    StonePicture mPicture = StonePicture::None;
    // The stone shown last; a reversal's frames between two stones keep it.
    StonePicture mContent = StonePicture::None;
    QString mAnnouncedName;
    bool mPressed = false;
    bool mFocusMarked = false;
    bool mLegalMarked = false;
    bool mHintMarked = false;
};

// Paints the focus frame over the 22 x 22 cell at `cell`: a yellow ring round a black one just
// inside the border, seen on blue, on both stones and on the black of a wall.
void PaintFocusMark(QPainter &painter, const QRect &cell);
// The marks of a legal move (a small yellow dot) and of the hint (a green ring round it), drawn
// to the size of the cell at `cell`, with black edges that part them from blue and stones.
void PaintLegalMark(QPainter &painter, const QRect &cell);
void PaintHintMark(QPainter &painter, const QRect &cell);

// The black board area of frmBoard holding picBoard(1..64).
class BoardCells final : public QWidget, public BoardDisplay
{
    Q_OBJECT

public:
    static constexpr int kWidth = kBoardAreaWidth;
    static constexpr int kHeight = kBoardAreaHeight;

    explicit BoardCells(QWidget *parent = nullptr);

    // The board at a size of kBoardPercents: the area, its margin and every cell grow by it.
    void setPercent(int percent);
    int percent() const { return mPercent; }

    BoardCell *cell(int index) const; // index 1..64, else nullptr
    // Whether clicks and Space play the cells. The cells themselves stay enabled: 64 state
    // changes at every lock would flood a screen reader.
    void setCellsEnabled(bool enabled) { mCellsEnabled = enabled; }
    bool cellsEnabled() const { return mCellsEnabled; }
    // The keyboard's focus cell: (4, 4) at first; marked from the first arrow key until the
    // next mouse click on the board.
    int focusIndex() const { return mFocusIndex; }
    bool focusShown() const { return mFocusShown; } // a seam for the keyboard's tests
    // Plays the cell as a click on it would: nothing when the cells are disabled or on a wall.
    void playCell(int index);
    // The cells marked as legal moves (none: no marks) and the hint's cell (0: none).
    void setMoveMarks(const std::vector<std::int16_t> &legal, int hint);

    void showCell(std::int16_t index) override;
    void hideCell(std::int16_t index) override;
    void drawCell(std::int16_t index, std::int16_t value) override;
    void animateReversal(std::int16_t index, std::int16_t side) override;
    void yieldEvents() override;
    void idleUntil(std::chrono::steady_clock::time_point deadline) override;

signals:
    void cellClicked(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveFocusCell(int dx, int dy);
    void showFocusMark(bool shown);
    void announceFocus();

    std::array<BoardCell *, 64> mCells {};
    int mPercent = 0;
    int mFocusIndex = 28; // (4, 4)
    bool mCellsEnabled = true;
    bool mFocusShown = false;
};
