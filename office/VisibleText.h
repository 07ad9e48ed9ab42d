#pragma once

#include <QString>

// Text from the broker as it may go to a terminal or a table cell: every
// character that would act instead of show (line breaks, escape sequences,
// carriage returns, the marks that reverse the direction of text) becomes its
// code written out, "\u001B", so that a branch can neither clear the head
// office's terminal, forge a line of its table, nor split a cell in two.
QString visibleText(const QString &text);
