/*
 * Puts a centred MyLineEdit over a rate cell and carries text between it and the model. The view
 * asks for the editor, has it filled from the model and, on commit, has its text written back. No
 * rate is checked here: MyLineEdit filters the keys, and the model may still refuse the result.
 */
#include "editors/MaskDelegate.h"

#include "editors/MyLineEdit.h"
#include "log/LoggingCategories.h"

MaskDelegate::MaskDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *MaskDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &) const
{
    auto *editor = new MyLineEdit(parent);
    editor->setAlignment(Qt::AlignCenter);
    return editor;
}

void MaskDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<MyLineEdit *>(editor);
    if (!lineEdit) {
        qCWarning(lcEditors) << "MaskDelegate: editor is not a MyLineEdit:" << editor;
        return;
    }
    // Shown as the model holds it; the key rules govern typing only.
    lineEdit->setText(index.data(Qt::EditRole).toString());
}

void MaskDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<MyLineEdit *>(editor);
    if (!lineEdit) {
        qCWarning(lcEditors) << "MaskDelegate: editor is not a MyLineEdit:" << editor;
        return;
    }
    // A refusal is only logged: the operator gets no message from here.
    if (!model->setData(index, lineEdit->text(), Qt::EditRole))
        qCWarning(lcEditors) << "MaskDelegate: the model refused the rate" << lineEdit->text()
                             << "at" << index;
}

void MaskDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    // The editor covers exactly the cell, whatever size it would prefer.
    editor->setGeometry(option.rect);
}
