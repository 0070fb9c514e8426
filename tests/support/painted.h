// SPDX-License-Identifier: MIT
// What a grabbed widget shows: ink, its width, the face colour and pixels of one colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <algorithm>

// The darkest grey level inside `area` (255 when it is all white or outside the image).
inline int Darkest(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    int darkest = 255;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// The window's face colour, at its top right corner, where no window of ours draws anything.
inline int FaceGrey(const QImage &window)
{
    return qGray(window.pixel(window.width() - 3, 3));
}

// Columns from the first to the last one that holds a dark pixel: the width of the text drawn.
inline int InkWidth(const QImage &image)
{
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return last < first ? 0 : last - first + 1;
}

inline int PixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// A dark desktop palette, as qt6ct's "darker" scheme gives: light text on dark greys.
inline QPalette DarkPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::BrightText, QPalette::HighlightedText})
        dark.setColor(role, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    return dark;
}
