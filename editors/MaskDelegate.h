#pragma once

#include <QItemDelegate>

// Edits the buy and sell rates of the rates table with a MyLineEdit, so that
// only a decimal rate can be typed into a cell. Painting is the base's.
class MaskDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit MaskDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
