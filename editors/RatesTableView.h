#pragma once

#include <QTableView>

// The rates table of the main window. Tab walks the cells, but leaves the
// table after the last cell (and Shift+Tab before the first), so that the
// Send button that follows is reached from the keyboard; the current cell
// always takes typing and a click, even after its editor was closed by Esc or
// by the focus moving away.
class RatesTableView : public QTableView
{
    Q_OBJECT

public:
    explicit RatesTableView(QWidget *parent = nullptr);

public slots:
    // Writes a rate still being typed into the model, so that an action
    // started from the keyboard (a shortcut, a mnemonic) sends what is shown.
    void commitEdit();

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool atLastCell() const;
    bool atFirstCell() const;
};
