/*
 * Raises sigEnter for Return and for the keypad's Enter before QLineEdit gets the key, so directly
 * connected slots run first.
 */
#include "signin/nenterlineedit.h"

#include <QKeyEvent>

NEnterLineEdit::NEnterLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

void NEnterLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit sigEnter();
    QLineEdit::keyPressEvent(event);
}
