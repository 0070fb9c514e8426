// SPDX-License-Identifier: MIT
#include "board_accessible.h"

#include "board_cells.h"

#include <QAccessibleWidget>

namespace {

constexpr int kSide = 8;

// Table rows run from the top of the screen (y = 8) down, columns from the left (x = 1).
int IndexAt(int row, int column)
{
    return (kSide - 1 - row) * kSide + column + 1;
}

int RowOf(int index)
{
    return kSide - 1 - (index - 1) / kSide;
}

int ColumnOf(int index)
{
    return (index - 1) % kSide;
}

class AccessibleBoard final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleBoard(BoardCells *board)
        : QAccessibleWidget(board, QAccessible::Grouping) { }

    BoardCells *board() const { return static_cast<BoardCells *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("盤");
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return kSide * kSide; }
    QAccessibleInterface *child(int i) const override
    {
        if (i < 0 || i >= childCount())
            return nullptr;
        return cellAt(i / kSide, i % kSide);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *c = child ? qobject_cast<const BoardCell *>(child->object()) : nullptr;
        if (!c || c->parentWidget() != board())
            return -1;
        return RowOf(c->index()) * kSide + ColumnOf(c->index());
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!board()->hasFocus())
            return nullptr;
        return QAccessible::queryAccessibleInterface(board()->cell(board()->focusIndex()));
    }

    // QAccessibleTableInterface
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= kSide || column < 0 || column >= kSide)
            return nullptr;
        return QAccessible::queryAccessibleInterface(board()->cell(IndexAt(row, column)));
    }
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QString columnDescription(int column) const override { return QString::number(column + 1); }
    QString rowDescription(int row) const override { return QString::number(kSide - row); }
    int columnCount() const override { return kSide; }
    int rowCount() const override { return kSide; }
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { }
};

class AccessibleCell final : public QAccessibleWidget, public QAccessibleTableCellInterface
{
public:
    explicit AccessibleCell(BoardCell *cell) : QAccessibleWidget(cell, QAccessible::Cell) { }

    BoardCell *cell() const { return static_cast<BoardCell *>(widget()); }
    BoardCells *board() const { return qobject_cast<BoardCells *>(cell()->parentWidget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return cell()->accessibleCellName();
        return QAccessibleWidget::text(t);
    }

    // A wall is still a cell of the table, named as one.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = false;
        s.focusable = true;
        const BoardCells *b = board();
        s.focused = b && b->hasFocus() && b->focusIndex() == cell()->index();
        return s;
    }

    QRect rect() const override
    {
        const QWidget *w = cell();
        if (!w->parentWidget())
            return QAccessibleWidget::rect();
        return QRect(w->parentWidget()->mapToGlobal(w->pos()), w->size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && board())
            board()->playCell(cell()->index());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return ColumnOf(cell()->index()); }
    int rowIndex() const override { return RowOf(cell()->index()); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        return QAccessible::queryAccessibleInterface(cell()->parentWidget());
    }
};

QAccessibleInterface *BoardFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("BoardCells"))
        if (auto *board = qobject_cast<BoardCells *>(object))
            return new AccessibleBoard(board);
    if (className == QLatin1String("BoardCell"))
        if (auto *cell = qobject_cast<BoardCell *>(object))
            return new AccessibleCell(cell);
    return nullptr;
}

} // namespace

void InstallBoardAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(BoardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
