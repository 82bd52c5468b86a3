/*
 * Builds mouse and key events and delivers them with sendEvent, so the handlers have run when a
 * call returns. Clicks and drags are sequences of SorterMouse calls aimed at the viewport, in its
 * coordinates, while keys go to the sorter itself.
 */
#pragma once
// The mouse and keys on the page sorter, as the user gives them.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "view/page_sorter.h"

inline void SorterMouse(CPageSorter* sorter, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QWidget* target = sorter->viewport();
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

inline void SorterClick(CPageSorter* sorter, UINT page, Qt::KeyboardModifiers mods = {})
{
    SorterMouse(sorter, QEvent::MouseButtonPress, sorter->CellRect(page).center(), mods);
    SorterMouse(sorter, QEvent::MouseButtonRelease, sorter->CellRect(page).center(), mods);
}

inline void SorterDrag(CPageSorter* sorter, QPoint from, QPoint to)
{
    SorterMouse(sorter, QEvent::MouseButtonPress, from);
    // Six even steps: a drag from x 0 to x 60 moves through 10, 20 and on to 60, so the last move
    // already stands at the release point.
    for (int i = 1; i <= 6; ++i)
        SorterMouse(sorter, QEvent::MouseMove, from + (to - from) * i / 6);
    SorterMouse(sorter, QEvent::MouseButtonRelease, to);
}

inline void SorterKey(CPageSorter* sorter, int key, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(sorter, &press);
}
