// SPDX-License-Identifier: MIT
#include "received_message_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace {

// Answers a screen reader's questions about a QPlainTextEdit from the widget's current text, caret
// and selection, and keeps no copy of its own between calls. Offsets are positions in the string
// plain() returns; those handed in by a caller pass through bounded() before a cursor or finder
// uses them. Word and sentence queries go through itemAt() and itemText(), the other boundaries
// through Qt's base class. The widget's constructor registers the factory, which Qt then calls
// when an interface for the box is first wanted.
class ReceivedMessageAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ReceivedMessageAccessible(QPlainTextEdit *box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the text interface is the second base class, at another address than
        // `this`, and the caller gets only a void pointer.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        // The role given in the constructor is EditableText, so the state has to say that the text
        // cannot be changed.
        state.editable = false;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return plain();
        return QAccessibleWidget::text(type);
    }

    // The viewport and the scroll bars' holders are the box's own business.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        // Both outputs are written on every path: an index other than 0, or no selection, gives
        // the empty range 0 to 0.
        const QTextCursor cursor = box()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        } else {
            *startOffset = *endOffset = 0;
        }
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // A text cursor holds a single selection, so adding one replaces the one there.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = box()->textCursor();
        // The start becomes the anchor and the end the caret, so a start after the end selects
        // backwards. In a text of 5 characters, 2 to 99 selects 2 to 5.
        cursor.setPosition(bounded(startOffset));
        cursor.setPosition(bounded(endOffset), QTextCursor::KeepAnchor);
        // textCursor() returned a copy; the box changes only when it is set back.
        box()->setTextCursor(cursor);
    }

    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(bounded(position));
        box()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const int start = bounded(startOffset);
        // An end before the start gives an empty string: for 3 to 1 the length is max(0, -2) = 0.
        // A negative length would make mid() return the whole rest of the text.
        return plain().mid(start, std::max(0, bounded(endOffset) - start));
    }
    // Counted in UTF-16 units, as cursor positions are, so the count is also the last valid caret
    // position.
    int characterCount() const override { return int(plain().size()); }

    // Words and sentences are found here: the toolkit's own finders never return for some
    // offsets (at the end of the text, or in Japanese text). Characters, lines and paragraphs
    // are its own, asked only about offsets inside the text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override
    {
        if (!ownBoundary(boundaryType))
            return QAccessibleTextInterface::textBeforeOffset(
                bounded(offset), boundaryType, startOffset, endOffset);
        const auto [start, end] = itemAt(offset, boundaryType);
        Q_UNUSED(end);
        // Without this check, offset -1 would be bounded to 0 and the first item returned as the
        // one before itself.
        if (start == 0)
            return nothingAt(0, startOffset, endOffset);
        // The item before is the one holding the last character before `start`. In "one two",
        // offset 5 lies in 4 to 7, so offset 3 is looked up and gives the space, 3 to 4: the gap
        // between words is an item too.
        return itemText(itemAt(start - 1, boundaryType), startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override
    {
        if (!ownBoundary(boundaryType))
            return QAccessibleTextInterface::textAtOffset(
                bounded(offset), boundaryType, startOffset, endOffset);
        return itemText(itemAt(offset, boundaryType), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override
    {
        if (!ownBoundary(boundaryType))
            return QAccessibleTextInterface::textAfterOffset(
                bounded(offset), boundaryType, startOffset, endOffset);
        const auto [start, end] = itemAt(offset, boundaryType);
        Q_UNUSED(start);
        // `end` is exclusive, so it is the next item's first offset. At the end of the text
        // itemAt() would step back and return the last item again.
        if (end >= characterCount())
            return nothingAt(characterCount(), startOffset, endOffset);
        return itemText(itemAt(end, boundaryType), startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const QString all = plain();
        const int at = bounded(offset);
        // A cursor of its own on the document, so that measuring does not move the reader's caret.
        QTextCursor cursor(box()->document());
        cursor.setPosition(at);
        QRect rect = box()->cursorRect(cursor);
        // The caret's place, as wide as the character after it (a pair of surrogates is one).
        if (at < all.size()) {
            const int units = all.at(at).isHighSurrogate() && at + 1 < all.size() ? 2 : 1;
            // At least one pixel, for characters that advance by nothing.
            rect.setWidth(std::max(1, box()->fontMetrics().horizontalAdvance(all.mid(at, units))));
        }
        return QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = box()->viewport()->mapFromGlobal(point);
        // cursorForPosition() gives the nearest position for a point anywhere, so points outside
        // the viewport are turned away first.
        if (!box()->viewport()->rect().contains(local))
            return -1;
        return box()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int) override
    {
        QTextCursor cursor = box()->textCursor();
        // The caret itself moves, dropping any selection, because ensureCursorVisible() scrolls to
        // the caret.
        cursor.setPosition(bounded(startIndex));
        box()->setTextCursor(cursor);
        box()->ensureCursorVisible();
    }
    // Plain text: one run without attributes.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    // The cast holds because the constructor accepts nothing but a QPlainTextEdit.
    QPlainTextEdit *box() const { return static_cast<QPlainTextEdit *>(widget()); }
    // The string is built anew on each call, also for characterCount() and bounded().
    QString plain() const { return box()->toPlainText(); }
    // A document position for `offset`: 0 up to the end of the text, never past it.
    int bounded(int offset) const { return std::clamp(offset, 0, characterCount()); }

    static bool ownBoundary(QAccessible::TextBoundaryType boundaryType)
    {
        // itemAt() treats whatever is not a word as a sentence, so another type admitted here
        // needs a case there.
        return boundaryType == QAccessible::WordBoundary
            || boundaryType == QAccessible::SentenceBoundary;
    }
    // The word or sentence that holds `offset` (the last one for the end of the text), as
    // [start, end); an empty text has only the empty one.
    std::pair<int, int> itemAt(int offset, QAccessible::TextBoundaryType boundaryType) const
    {
        const QString all = plain();
        const int count = int(all.size());
        if (count == 0)
            return {0, 0};
        // The end of the text counts as its last character: in "one two", offset 7 becomes 6, and
        // the item is 4 to 7.
        const int at = std::min(bounded(offset), count - 1);
        QTextBoundaryFinder finder(boundaryType == QAccessible::WordBoundary
                ? QTextBoundaryFinder::Word
                : QTextBoundaryFinder::Sentence,
            all);
        finder.setPosition(at);
        int start = at;
        // Only from inside an item: on a boundary, `at` already is the start, and going back would
        // reach the item before.
        if (!finder.isAtBoundary()) {
            const qsizetype previous = finder.toPreviousBoundary();
            start = previous < 0 ? 0 : int(previous);
        }
        // The step back moved the finder, to -1 if it found nothing, so the search for the end
        // starts again from `at`.
        finder.setPosition(at);
        const qsizetype next = finder.toNextBoundary();
        // With no boundary ahead the result is -1 and the item runs to the end of the text; `end`
        // is thus always greater than `at`.
        const int end = next <= at ? count : int(next);
        return {start, end};
    }
    QString itemText(std::pair<int, int> item, int *startOffset, int *endOffset) const
    {
        *startOffset = item.first;
        *endOffset = item.second;
        return plain().mid(item.first, item.second - item.first);
    }
    static QString nothingAt(int offset, int *startOffset, int *endOffset)
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

QAccessibleInterface *ReceivedMessageFactory(const QString &className, QObject *object)
{
    // Qt offers the class name from the meta-object, so this string must change with the class. A
    // null result leaves the object to other factories.
    if (className == QLatin1String("ReceivedMessageBox"))
        if (auto *box = qobject_cast<ReceivedMessageBox *>(object))
            return new ReceivedMessageAccessible(box);
    return nullptr;
}

} // namespace

ReceivedMessageBox::ReceivedMessageBox(QWidget *parent) : QPlainTextEdit(parent)
{
    // A static local, so the factory is installed with the first box and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(ReceivedMessageFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Must come before the flags below: setReadOnly() sets interaction flags itself and would take
    // the keyboard's away again.
    setReadOnly(true);
    // Read-only, yet its caret moves with the keys, so a screen reader reads it line by line.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}
